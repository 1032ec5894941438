// The one-sided power spectrum of a windowed record, scaled so that a line of amplitude
// A sums to A^2 / 2 over its lobe and white noise of variance s^2 sums to s^2 over all
// bins: figures taken from it need no window correction.
#pragma once

#include <vector>

namespace qarn::measure {

struct PowerSpectrum {
    int n = 0;                  // record length; 0 when the transform was refused
    std::vector<double> power;  // bins 0 ... n / 2
    double windowedMean = 0.0;  // sum(w x) / sum(w): the DC level, free of a tone's leakage
};

// How many interior bins' worth of white noise bin k holds: DC and, for even n, the bin
// at half the rate have no mirror image and hold half.
double BinWeight(int k, int n);

PowerSpectrum ComputePowerSpectrum(const double *x, int n);

}  // namespace qarn::measure
