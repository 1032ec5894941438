// The spectrum: windowed amplitude spectrum in decibels with its SNR figure
// (spektr.cpp), and its view on the main panel (spektr_view.cpp).
#pragma once

// What a zero bin, an all-zero record or anything below it is shown at.
constexpr double kSpectrumFloorDb = -200.0;

// Windows the first N = min(n, kSpectrumCapacity) samples and leaves their N / 2
// single-sided amplitudes (linear, |X[k]| / (N / 2.0)) in Conv_Spectrum. Returns N, or
// 0 (nothing touched) when there is nothing to compute. Uses ArrayXRe, ArrayXIm and
// Window as work arrays.
int SpektrAmplitudes(const double *samples, int n);

// Computes the spectrum of the first N = min(n, kSpectrumCapacity) samples: N / 2 bins
// in Conv_Spectrum, in dB relative to the largest, with SNR_parm and SnrPeakBin set
// from the linear amplitudes. Returns N as SpektrAmplitudes does.
int CalcSpektr(const double *samples, int n);

// CalcSpektr, then plots the bins on the given graph over a frequency axis in hertz and
// shows SNR_parm, the strongest line's frequency and the effective number of bits in
// the main panel's indicators.
int DrawSpektr(int panel, int control, const double *samples, int n);
