// The per-bin steps of the spectrum, in loops the compiler vectorises: a redraw of a long
// record spends most of its time outside the FFT here otherwise.
#pragma once

// out[i] = samples[i] * window[i] for i < n.
void WindowRecord(const double *samples, const double *window, int n, double *out);

// out[k] = sqrt(re[k]^2 + im[k]^2) / scale for k < count.
void BinAmplitudes(const double *re, const double *im, int count, double scale, double *out);

// values[k] = 20 log10(values[k] / reference) in place, or floorDb where that is below
// floorDb or undefined (a zero bin, a zero reference). A bin equal to the reference is
// exactly 0 dB; every other value is within a few units in the last place of the
// library's log10.
void BinsToDecibels(double *values, int count, double reference, double floorDb);
