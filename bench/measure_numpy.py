#!/usr/bin/python3
"""The measurement set in numpy (tests/measure/reference.py), timed in rounds
for run_measure_compare: for every line on standard input, one round, printed as the
microseconds per call of "whole spectrum fit density", like measure_bench --paired.

Usage: measure_numpy.py RECORD   (100,000 little-endian doubles, codes, 100 kHz, 5 V)
"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "measure"))
import reference as ref  # noqa: E402

RATE = 100000.0
CALLS = 5


def main():
    x = np.fromfile(sys.argv[1], dtype="<f8")
    lsb, full_scale, vpu = ref.scale_of({"range": 5.0, "unit": "codes"})
    _, tone_hz = ref.spectral(x, RATE, lsb, full_scale, vpu)
    stages = [
        lambda: ref.measure_array(x, RATE, 5.0, "codes"),
        lambda: ref.spectral(x, RATE, lsb, full_scale, vpu),
        lambda: ref.sine_fit(x, RATE, lsb, full_scale, vpu, tone_hz, False),
        lambda: ref.code_density(x, lsb, tone_hz / RATE),
    ]
    for stage in stages:
        stage()
    for _ in sys.stdin:
        times = []
        for stage in stages:
            start = time.perf_counter()
            for _ in range(CALLS):
                stage()
            times.append((time.perf_counter() - start) / CALLS * 1e6)
        print(" ".join(f"{t:.1f}" for t in times), flush=True)


if __name__ == "__main__":
    main()
