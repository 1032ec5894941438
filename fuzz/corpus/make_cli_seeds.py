#!/usr/bin/env python3
"""Writes the seeds of the qarn_cli arguments fuzz target: command lines, one word after
another, each ended by a NUL byte.

Run from this directory: python3 make_cli_seeds.py
"""
import os

SEEDS = {
    'list': ['list'],
    'list_slot': ['list', '--slot', '5'],
    'acquire': ['acquire', '--channels', '0,2', '--ranges', '0,1', '--rate', '120', '--delay',
                '0.5', '--points', '4000', '--out', 'a.dat'],
    'acquire_largest': ['acquire', '--channels', '0,1,2,3,4,5,6,7', '--rate', '400', '--points',
                        '125000', '--out', 'big.dat'],
    'acquire_empty_item': ['acquire', '--channels', '0,,1', '--rate', '1e2', '--points', '10',
                           '--out', 'x.dat'],
    'acquire_strange_numbers': ['acquire', '--channels', '0x1', '--rate', 'nan', '--points',
                                '-0', '--delay', 'inf', '--out', ''],
    'sample': ['sample', '--channel', '3', '--range', '1'],
    'ttl_out': ['ttl-out', '0xFF'],
    'dac': ['dac', '-32768'],
    'help': ['--help'],
    'help_after_error': ['dac', '--help', '--slot'],
    'option_without_value': ['ttl-in', '--slot'],
    'option_twice': ['sample', '--channel', '1', '--channel', '2'],
    'unknown_command': ['\x1b[31mscan'],
    'no_command': ['--slot', '3'],
}

os.makedirs('cli_arguments', exist_ok=True)
for name, words in SEEDS.items():
    with open(os.path.join('cli_arguments', name), 'wb') as f:
        f.write(b''.join(w.encode('utf-8') + b'\0' for w in words))
