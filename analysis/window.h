// Window functions for the spectrum view.
#pragma once

// The phase steps per sample are 6.28 / N, 12.56 / N and 18.84 / N: 6.28 stands in for
// 2 pi, so the windows do not close exactly on a full period. Kept as it always was, so
// spectra compare with those taken before.
constexpr double kWindowPhase1 = 6.28;

// Types: 0 rectangular, 1 Hann, 2 Hamming, 3 Blackman, 4 triangular,
// 5 4-term Blackman-Harris (the one the spectrum uses). Any other type leaves w alone.
int FillBpfWindow(double *w, int n, int type);
