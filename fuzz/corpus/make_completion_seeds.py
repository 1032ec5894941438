#!/usr/bin/env python3
"""Writes the seeds of the device-completions fuzz target: what a module could send to a
host that has, in this order, a 64-byte read (id 1), a command asking 2 bytes to the
host (id 2), a command with 6 bytes to the module (id 3), a 4-byte write (id 4) and a
2-byte read (id 5) pending.

Run from this directory: python3 make_completion_seeds.py
Headers are packed with struct, independently of the link's code.
"""
import os
import struct

MAGIC = 0x4B4C4451
COMPLETION = 0x81


def completion(ident, status=0, count=0, payload=b'', length=None):
    if length is None:
        length = len(payload)
    return struct.pack('<IHHIIII', MAGIC, COMPLETION, 1, ident, status, count, length) + payload


def samples(n):
    return bytes((i * 37 + 11) % 256 for i in range(n))


GOOD = (completion(1, 0, 64, samples(64)) + completion(2, 0, 2, b'\x34\x12') +
        completion(3, 0, 6) + completion(4, 0, 4) + completion(5, 0, 2, b'\x01\x80'))

SEEDS = {
    'all_good': GOOD,
    'out_of_order': (completion(5, 0, 2, b'\x02\x00') + completion(3, 0, 6) +
                     completion(1, 0, 64, samples(64)) + completion(4, 0, 4) +
                     completion(2, 0, 2, b'\x00\x08')),
    'short_read': completion(1, 0, 16, samples(16)) + completion(5, 0, 0),
    'failed': completion(1, 31) + completion(2, 87) + completion(3, 50) + completion(4, 995),
    'read_counted_without_data': completion(1, 0, 64),
    'read_with_part_of_its_count': completion(1, 0, 64, samples(10)),
    'sample_with_one_byte': completion(2, 0, 2, b'\x34'),
    'command_to_module_echoed': completion(3, 0, 6, samples(6)),
    'write_with_payload': completion(4, 0, 4, samples(4)),
    'longer_than_asked': completion(5, 0, 4, samples(4)),
    'unknown_id': completion(9, 0, 2, b'\x00\x00') + GOOD,
    'pending_status': completion(1, 0x103),
    'cut_mid_payload': GOOD[:24 + 30],
    'garbage': b'\xff' * 24 + GOOD,
    'host_message': struct.pack('<IHHIIII', MAGIC, 2, 1, 1, 64, 0, 0) + GOOD,
    'overrun': completion(1, 1117, 4, struct.pack('<I', 70000)),
}

for name, data in SEEDS.items():
    with open(os.path.join('device_completions', name), 'wb') as f:
        f.write(data)
