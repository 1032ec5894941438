// Signal-to-noise-and-distortion figure of an amplitude spectrum.
#pragma once

// SNR_parm when the ratio is too small to mean anything.
constexpr double kSnrSentinel = -1.0;

// Sets SNR_parm from the band around the strongest line against every other bin from
// bin 10 up, and SnrPeakBin to that line's bin.
int FingSNR(const double *amplitudes, int count);

// Sets SNR_parm from a reference amplitude against every bin from bin 10 up, for a
// record without a signal line (input grounded).
int FingSNRonground(const double *amplitudes, int count, float reference);
