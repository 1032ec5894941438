#!/usr/bin/env python3
"""Writes the seeds of the emulator's fuzz targets: requests on a connection, command lines.

Run from this directory: python3 make_emulator_seeds.py
Messages are packed with struct from docs/device-link.md and docs/emulator.md,
independently of the program's code.

A requests seed is one selector byte (fault set = byte % 8, bytes per arrival =
1 + (byte >> 3) * 7) and then the bytes the host sends.
"""
import struct

MAGIC = 0x4B4C4451
CONTROL, READ, WRITE, CANCEL, COMPLETION = 1, 2, 3, 4, 0x81
CTL_DEVICE_REQUEST, CTL_PIPE_RESET = 0x00220012, 0x0022001A
TO_HOST, TO_MODULE = 1, 0


class Host:
    def __init__(self):
        self.out = b''
        self.next_id = 1

    def message(self, kind, a, b, payload, ident=None):
        if ident is None:
            ident = self.next_id
            self.next_id += 1
        self.out += struct.pack('<IHHIIII', MAGIC, kind, 1, ident, a, b, len(payload)) + payload
        return self

    def control(self, code, inp, out):
        return self.message(CONTROL, code, len(inp), inp + out)

    def request(self, direction, request, value, index=0, out=b''):
        return self.control(CTL_DEVICE_REQUEST, struct.pack('<4H', direction, request, value, index), out)

    def read(self, n):
        return self.message(READ, n, 0, b'')

    def write(self, data):
        return self.message(WRITE, 0, 0, data)

    def cancel(self):
        return self.message(CANCEL, 0, 0, b'', ident=0)


def adc_pars(channels, rate_khz, input_mode=0, delay=0.0):
    table = [c for c in channels] + [0] * (128 - len(channels))
    return struct.pack('<8H128H3d', 0, 0, input_mode, 0, 0, 0, 0, len(channels), *table,
                       rate_khz, delay, 0.0)


def soft_parm(channels, ranges, rate_hz):
    block = bytes([0xA5, len(channels), rate_hz & 0xFF, rate_hz >> 8]) + bytes(ranges) + bytes(channels)
    return block + bytes(20 - len(block))


def command_block(cmd):
    block = bytes([0xA5, cmd]) + bytes(range(125))
    return block


def write(name, selector, host):
    with open('emulator_requests/' + name, 'wb') as f:
        f.write(bytes([selector]) + host.out)


write('memory', 0x00, Host().request(TO_HOST, 0, 0, out=bytes(2)).request(TO_HOST, 0, 250, out=bytes(8)))
write('name_and_pars', 0x08, Host().request(TO_HOST, 0x40, 0, out=bytes(32))
      .request(TO_HOST, 0x41, 0, out=bytes(296)))
write('wrapper_stream', 0x10, Host().request(TO_MODULE, 0x42, 0, out=adc_pars([0, 65, 130], 400.0))
      .request(TO_HOST, 0x41, 0, out=bytes(296)).read(64).request(TO_MODULE, 0x43, 0)
      .read(6).request(TO_MODULE, 0x44, 0).control(CTL_PIPE_RESET, b'', b''))
write('refused_pars', 0xF8, Host().request(TO_MODULE, 0x42, 0, out=bytes(296))
      .request(TO_MODULE, 0x42, 0, out=adc_pars([9], float('nan')))
      .request(TO_MODULE, 0x42, 0, out=bytes(100)))
write('start_condition', 0x18, Host().request(TO_MODULE, 0x42, 0, out=adc_pars([0], 120.0, input_mode=1))
      .request(TO_MODULE, 0x43, 0).read(2).request(TO_MODULE, 0x48, 0xFF).request(TO_HOST, 0x47, 0, out=bytes(2))
      .cancel())
write('direct_commands', 0x20, Host().request(TO_MODULE, 4, 0, out=soft_parm([0, 1], [0, 3], 10000))
      .request(TO_MODULE, 3, 1).read(16).request(TO_HOST, 7, 0x41, out=bytes(2))
      .request(TO_HOST, 12, 0, out=bytes(1)).request(TO_MODULE, 12, 0x5A, out=bytes(1))
      .request(TO_MODULE, 13, 0x8000, out=bytes(1)).request(TO_MODULE, 3, 0).request(TO_MODULE, 3, 7))
write('samples_and_dac', 0x28, Host().request(TO_HOST, 0x45, 0xC7, out=bytes(2))
      .request(TO_HOST, 0x45, 0x100, out=bytes(2)).request(TO_MODULE, 0x46, 0x7FF, 0)
      .request(TO_MODULE, 0x46, 1, 1).request(TO_HOST, 0x99, 0, out=bytes(4)))
write('byte_stream', 0x30, Host().write(command_block(0x17)).read(4).write(command_block(0x22)).read(128)
      .write(b'\xA5\x17 short').write(b''))
write('odd_reads', 0x38, Host().read(0).read(3).read(0x1000000).cancel().read(2))
write('bad_controls', 0x40, Host().control(0x12345678, b'', bytes(4))
      .control(CTL_DEVICE_REQUEST, bytes(6), b'').control(CTL_PIPE_RESET, bytes(4), bytes(2)))
write('bad_magic', 0x00, Host().request(TO_HOST, 0, 0, out=bytes(2)))
with open('emulator_requests/bad_magic', 'r+b') as f:
    f.seek(1)
    f.write(b'\xEE\xEE\xEE\xEE')
write('completion_from_host', 0x00, Host().message(COMPLETION, 0, 0, b'', ident=5))
write('faults_refuse', 0x01, Host().request(TO_HOST, 0, 0, out=bytes(2)).request(TO_HOST, 0x40, 0, out=bytes(32))
      .request(TO_HOST, 0x47, 0, out=bytes(2)).write(command_block(0x17)))
write('faults_stall', 0x0A, Host().read(2).write(b'x').write(b'y').cancel().request(TO_HOST, 0, 0, out=bytes(2)))
write('faults_short', 0x13, Host().request(TO_HOST, 0x40, 0, out=bytes(32)).write(command_block(0x17)).read(4))
write('faults_late', 0x1C, Host().request(TO_HOST, 0, 0, out=bytes(2)).write(b'late').cancel())
write('faults_drop', 0x25, Host().request(TO_MODULE, 0x43, 0).read(2).read(2).read(2))
write('faults_name', 0x2E, Host().request(TO_HOST, 0x40, 0, out=bytes(32))
      .request(TO_MODULE, 0x42, 0, out=adc_pars([0], 120.0)).request(TO_MODULE, 0x43, 0)
      .request(TO_MODULE, 0x43, 0))
write('faults_pipe_reset', 0x37, Host().read(2).control(CTL_PIPE_RESET, b'', b'').control(CTL_PIPE_RESET, b'', b'')
      .write(b'w').request(TO_MODULE, 0x48, 3).request(TO_HOST, 0x47, 0, out=bytes(2)))


def options(name, *args):
    with open('emulator_options/' + name, 'wb') as f:
        f.write(b'\0'.join(a.encode() for a in args))


options('defaults', '--dir', '/tmp/x', '--slot', '5')
options('equals', '--slot=127', '--name=Qarn2', '--ttl-in=0x5A', '--trace=/tmp/t')
options('signals', '--signal', '0:counter', '--signal', '1:sine:1000:2:90+dc:0.5',
        '--signal', '2:square:500:1.5+triangle:100:3+noise:0.05', '--signal', '7:dac')
options('faults', '--fault', 'refuse:read', '--fault', 'stall:ctl,after=3,times=2',
        '--fault', 'late:fill-pars:250', '--fault', 'drop,after=2', '--fault', 'name:OTHER')
options('switches', '--loopback-ttl', '--unpaced', '--help')
options('bad_slot', '--slot', '128')
options('bad_signal', '--signal', '3:sine:0:1')
options('bad_fault', '--fault', 'late:read')
options('missing_value', '--name')
options('huge_numbers', '--signal', '4:sine:1e308:1e308+sine:1e308:1e308', '--ttl-in', '99999999999999999999')
options('unknown', '--frobnicate', '-x', '')
