// The analysis operations the program calls. Each returns 0 on success and a negative
// error for arguments it cannot work on, after setting its outputs to zero.
#pragma once

constexpr int ANALYSIS_OK = 0;
constexpr int ANALYSIS_BAD_COUNT = -1;     // count below 1 (or above the FFT limit)
constexpr int ANALYSIS_BAD_ARGUMENT = -2;  // null pointer, bad interval count or range

constexpr int kMaxFftLength = 1000000;

// Complex forward transform in place, unnormalised, any length 1..kMaxFftLength.
// An all-zero imaginary part (a real record) is transformed as real input, much faster,
// with the same full complex result. Plans are made once per length and kept. A refused
// length leaves both arrays as they are (their size is unknown then).
int FFT(double *re, double *im, int n);

// The same transform of a real record re[0..n-1], for a caller that needs only its
// lower half: bins 0..n/2 in re and im; im is not read, and neither array is written
// above n/2. It spares FFT's scan of im and its filling of the upper half.
int RealFFT(double *re, double *im, int n);

// Arithmetic mean and standard deviation; the deviation divides by n (the record is
// the whole population), so a single value has deviation 0.
int StdDev(const double *x, int n, double *mean, double *deviation);

// dc: the mean level; ac: the root-mean-square of the record about that level.
int ACDCEstimator(const double *x, int n, double *ac, double *dc);

// Largest and smallest value and the index of the first occurrence of each.
int MaxMin1D(const double *x, int n, double *max, int *maxIndex, double *min, int *minIndex);

// Counts the values in each of `intervals` equal intervals over [base, top]. Interval i
// is [base + i*w, base + (i+1)*w) with w = (top - base) / intervals, except that the
// last one also holds top itself; values outside [base, top] are not counted.
// axis[i] is the lower edge of interval i. top must be above base.
int Histogram(const double *x, int n, double base, double top, int *counts, double *axis,
              int intervals);
