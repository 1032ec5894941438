#include "analysis/snr.h"

#include <cmath>

#include "app/shared_state.h"

namespace {

constexpr int kFirstCountedBin = 10;  // the lowest bins carry DC and drift, not noise
// A windowed line spreads over a few bins: the band grows until it passes 5 bins on a
// side, so it ends 6 bins either side of the line (13 in all away from the ends).
constexpr int kBandGrowth = 5;
constexpr double kNoiseFloor = 1.0e-8;
constexpr double kNoiseReplacement = 1.0e-7;
constexpr double kMinRatio = 1.0e-6;
constexpr double kDbPerDecade = 20.0;  // amplitude ratios

double NoiseOrReplacement(double sumOfSquares) {
    const double z = std::sqrt(sumOfSquares);
    return z < kNoiseFloor ? kNoiseReplacement : z;
}

// A NaN ratio also ends in the sentinel.
double RatioInDb(double ratio) {
    return ratio >= kMinRatio ? kDbPerDecade * std::log10(ratio) : kSnrSentinel;
}

}  // namespace

int FingSNR(const double *amplitudes, int count) {
    const double *a = amplitudes;
    const int k = a != nullptr ? count : 0;

    int p = 0;
    double v = 0.0;
    for (int i = 0; i < k; ++i) {
        if (a[i] > v) {
            v = a[i];
            p = i;
        }
    }

    int l = p;
    int r = p;
    for (;;) {
        if (l > 0) --l;
        if (r < k - 1) ++r;
        if (l <= 0 && r >= k - 1) break;
        if (l < p - kBandGrowth) break;
        if (r > p + kBandGrowth) break;
    }

    double s = 0.0;
    double z = 0.0;
    for (int i = kFirstCountedBin; i < k; ++i) {
        if (i >= l && i <= r)
            s += a[i] * a[i];
        else
            z += a[i] * a[i];
    }

    SnrPeakBin = p;
    SNR_parm = RatioInDb(std::sqrt(s) / NoiseOrReplacement(z));
    return 0;
}

int FingSNRonground(const double *amplitudes, int count, float reference) {
    double z = 0.0;
    if (amplitudes != nullptr)
        for (int i = kFirstCountedBin; i < count; ++i) z += amplitudes[i] * amplitudes[i];
    SNR_parm = RatioInDb(static_cast<double>(reference) / NoiseOrReplacement(z));
    return 0;
}
