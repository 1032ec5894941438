#!/usr/bin/env python3
"""Writes the seeds of the settings-file and data-file fuzz targets.

Run from this directory: python3 make_storage_seeds.py
Layouts are packed with struct, independently of the program's code.
"""
import struct

START = dict(ints1=[0, 0, 0, 0, 0, 0, 1000, 1000, 0],
             colours=[0xFFFF00] * 3 + [0xC0C0C0] * 3 + [0] * 3,
             graph=[-2048.0, -100.0, -100.0, 2048.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                    1000.0, 1000.0, 1000.0],
             autoscale=[1] * 6, channel_on=[1] * 8, gains=[0] * 8,
             synchro=[0] * 8, tail=[0.0, 120.0, 0.0], all_chan=0)


def settings(ints1=None, colours=None, graph=None, autoscale=None, channel_on=None, gains=None,
             synchro=None, tail=None, all_chan=None):
    v = dict(START)
    for key, value in dict(ints1=ints1, colours=colours, graph=graph, autoscale=autoscale,
                           channel_on=channel_on, gains=gains, synchro=synchro, tail=tail,
                           all_chan=all_chan).items():
        if value is not None:
            v[key] = value
    out = struct.pack('<9i', *v['ints1']) + struct.pack('<9i', *v['colours'])
    out += struct.pack('<12d', *v['graph']) + struct.pack('<6i', *v['autoscale'])
    out += struct.pack('<8i', *v['channel_on']) + struct.pack('<8i', *v['gains'])
    out += struct.pack('<8i', *v['synchro']) + struct.pack('<3d', *v['tail'])
    out += struct.pack('<i', v['all_chan'])
    assert len(out) == 316
    return out


def data_file(on, nch, points, rate, channel_on, gains, codes):
    return struct.pack('<4i8i8i', on, nch, points, rate, *channel_on, *gains) + \
        struct.pack('<%dh' % len(codes), *codes)


def codes(n):
    return [((i * 7919) % 65536) - 32768 for i in range(n)]


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


start = settings()
write('settings_file/start_values.cfg', start)
write('settings_file/all_set.cfg', settings(
    ints1=[5, 1, 2, 1, 2, 1, 2500, 4096, 3],
    colours=[0x112233, 0x445566, 0x778899, 1, 2, 3, 4, 5, 6],
    graph=[-1000.5, -90.25, -80.125, 2048.0, 0.0, 0.0, 1.5, 2.5, 3.5, 900.0, 800.0, 700.0],
    autoscale=[0, 1, 0, 0, 0, 1], channel_on=[1, 0, 1, 0, 0, 1, 0, 0],
    gains=[0, 1, 2, 3, 3, 2, 1, 1], synchro=[3, 0x5A, 1, 6, 3, 1, 2, 3],
    tail=[1.25, 333.5, 0.75], all_chan=1))
write('settings_file/forty_bytes.cfg', start[:40])
write('settings_file/ends_inside_element.cfg', start[:100])
write('settings_file/empty.cfg', b'')
write('settings_file/trailing_bytes.cfg', start + b'\x7f' * 20)
write('settings_file/out_of_range.cfg', settings(
    ints1=[8, 0, 4, 0, 3, 0, 1000, 0, -1], gains=[4, -1, 0, 0, 0, 0, 0, 9],
    synchro=[3, 0, 0, 8, 4, 0, 0, 0], tail=[float('inf'), float('nan'), float('-inf')]))
write('settings_file/all_ones.cfg', b'\xff' * 316)

two = data_file(1, 2, 1000, 1000, [1, 1, 0, 0, 0, 0, 0, 0], [0, 1, 0, 0, 0, 0, 0, 0], codes(2000))
write('data_file/two_channels.dat', two)
write('data_file/three_sparse.dat',
      data_file(1, 3, 10, 1000, [1, 0, 0, 1, 0, 0, 0, 1], [3, 0, 0, 2, 0, 0, 0, 1], codes(30)))
write('data_file/no_data_flag.dat',
      data_file(0, 1, 10, 1000, [0, 0, 1, 0, 0, 0, 0, 0], [0] * 8, codes(10)))
write('data_file/empty_block.dat', data_file(1, 0, 0, 0, [0] * 8, [0] * 8, []))
write('data_file/empty_pass.dat', data_file(1, 0, 1000, 1000, [0] * 8, [0, 1, 2, 3, 0, 1, 2, 3], []))
write('data_file/empty_pass_trailing.dat',
      data_file(1, 0, 1000, 1000, [0] * 8, [0] * 8, []) + b'\x00\x00')
write('data_file/zeros.dat', b'\x00' * 4096)
write('data_file/short_header.dat', two[:79])
write('data_file/samples_missing.dat', two[:-3])
write('data_file/channel_count_mismatch.dat',
      data_file(1, 3, 10, 1000, [1, 1, 0, 0, 0, 0, 0, 0], [0] * 8, codes(30)))
write('data_file/gain_out_of_range.dat',
      data_file(1, 1, 10, 1000, [1, 0, 0, 0, 0, 0, 0, 0], [4, 0, 0, 0, 0, 0, 0, 0], codes(10)))
write('data_file/counts_overflow.dat',
      data_file(1, 8, 0x7FFFFFFF, 1000, [1] * 8, [0] * 8, codes(16)))
write('data_file/too_many_points.dat',
      data_file(1, 1, 200001, 1000, [1, 0, 0, 0, 0, 0, 0, 0], [0] * 8, codes(16)))
