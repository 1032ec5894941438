#!/usr/bin/python3
"""The spectrum view's computation in numpy, as a yardstick for spektr_pipeline_bench.

Same record, same steps, for N = 1,000, 100,000 and 1,000,000: the 4-term Blackman-Harris window with the 6.28 phase constant,
a complex FFT of the whole record, amplitudes |X[k]| / (N / 2) for k < N / 2, decibels
against the largest bin with a -200 dB floor, and the SNR band sums (line band P-6..P+6,
bins from 10 up). Prints "round,N,microseconds per spectrum" for each round and N.

Usage: spektr_pipeline_numpy.py [ROUNDS [FIRST_ROUND]]   (Debian's python3-numpy)
"""
import sys
import timeit

import numpy as np

FLOOR_DB = -200.0


def record(n):
    i = np.arange(n)
    return np.floor(1000.0 * np.sin(0.05 * i) + 0.5) + (i % 7)


def window(n):
    i = np.arange(n)
    return (0.35875 - 0.48829 * np.cos(6.28 * i / n) + 0.14128 * np.cos(12.56 * i / n)
            - 0.01168 * np.cos(18.84 * i / n))


def snr(a):
    k = len(a)
    p = int(np.argmax(a)) if k else 0  # first of equal maxima
    lo, hi = max(0, p - 6), min(k - 1, p + 6)
    counted = np.arange(k) >= 10
    band = (np.arange(k) >= lo) & (np.arange(k) <= hi)
    s = np.sqrt(np.sum(a[counted & band] ** 2))
    z = np.sqrt(np.sum(a[counted & ~band] ** 2))
    if z < 1.0e-8:
        z = 1.0e-7
    return -1.0 if s / z < 1.0e-6 else 20.0 * np.log10(s / z)


def pipeline(x):
    n = len(x)
    spectrum = np.fft.fft(x * window(n))
    a = np.abs(spectrum[: n // 2]) / (n / 2.0)
    figure = snr(a)
    with np.errstate(divide="ignore", invalid="ignore"):
        db = 20.0 * np.log10(a / a.max())
    db[~(db >= FLOOR_DB)] = FLOOR_DB
    return db, figure


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    first = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    for n in (1000, 100000, 1000000):
        x = record(n)
        pipeline(x)
        calls = max(20, 4000000 // n)  # as many calls a round as spektr_pipeline_bench
        for r in range(first, first + rounds):
            seconds = timeit.timeit(lambda: pipeline(x), number=calls)
            print(f"{r},{n},{seconds / calls * 1e6:.3f}")


if __name__ == "__main__":
    main()
