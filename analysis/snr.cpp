#include "analysis/snr.h"

#include <cmath>

#include "state/shared_state.h"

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

// The first of the largest amplitudes above 0.0 (bin 0 if there is none), as one search
// in ascending order finds it; four interleaved searches, merged, wait less on each
// other's comparisons.
int StrongestBin(const double *a, int k) {
    constexpr int kLanes = 4;
    double v[kLanes] = {};
    int p[kLanes] = {};
    int i = 0;
    for (; i + kLanes <= k; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            if (a[i + j] > v[j]) {
                v[j] = a[i + j];
                p[j] = i + j;
            }
        }
    }
    for (int j = 0; i < k; ++i, ++j) {
        if (a[i] > v[j]) {
            v[j] = a[i];
            p[j] = i;
        }
    }
    int best = 0;
    for (int j = 1; j < kLanes; ++j)
        if (v[j] > v[best] || (v[j] == v[best] && v[j] > 0.0 && p[j] < p[best])) best = j;
    return p[best];
}

// sum + a[from]^2 + ... + a[to - 1]^2, added in that order.
double SumOfSquares(const double *a, int from, int to, double sum = 0.0) {
    for (int i = from; i < to; ++i) sum += a[i] * a[i];
    return sum;
}

// A NaN ratio also ends in the sentinel.
double RatioInDb(double ratio) {
    return ratio >= kMinRatio ? kDbPerDecade * std::log10(ratio) : kSnrSentinel;
}

}  // namespace

int FingSNR(const double *amplitudes, int count) {
    const double *a = amplitudes;
    const int k = a != nullptr ? count : 0;

    const int p = StrongestBin(a, k);

    int l = p;
    int r = p;
    for (;;) {
        if (l > 0) --l;
        if (r < k - 1) ++r;
        if (l <= 0 && r >= k - 1) break;
        if (l < p - kBandGrowth) break;
        if (r > p + kBandGrowth) break;
    }

    // The counted bins below the band, in it and above it, each summed in ascending
    // order as one pass over all of them would.
    const int bandStart = l > kFirstCountedBin ? l : kFirstCountedBin;
    double s = 0.0;
    double z = SumOfSquares(a, kFirstCountedBin, l < k ? l : k);
    for (int i = bandStart; i <= r && i < k; ++i) s += a[i] * a[i];
    z = SumOfSquares(a, r + 1 > bandStart ? r + 1 : bandStart, k, z);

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
