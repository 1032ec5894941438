#!/usr/bin/env python3
"""Reads an exported block back the way another program would (numpy for the CSV,
Python's wave module for the WAV) and compares it with the expected codes.

usage: read_back.py csv|wav FILE EXPECTED CHANNELS [RATE]
EXPECTED holds the block's codes as little-endian int16, frame after frame. Exits 0
when they are equal (and, for a WAV, the channel count and rate are those given)."""
import sys
import wave

import numpy as np


def main():
    kind, path, expected_path, channels = sys.argv[1:5]
    channels = int(channels)
    expected = np.fromfile(expected_path, dtype="<i2").reshape(-1, channels)
    if kind == "csv":
        got = np.loadtxt(path, delimiter=",", skiprows=1, dtype=np.int64, ndmin=2)
    else:
        with wave.open(path, "rb") as w:
            if w.getnchannels() != channels or w.getsampwidth() != 2:
                print("wav: %d channels of %d bytes" % (w.getnchannels(), w.getsampwidth()))
                return 1
            if len(sys.argv) > 5 and w.getframerate() != int(sys.argv[5]):
                print("wav: rate %d" % w.getframerate())
                return 1
            got = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, channels)
    if got.shape != expected.shape or not np.array_equal(got, expected):
        print("read back %s, expected %s" % (got.shape, expected.shape))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
