// Mean, deviation and extremes of a record.
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/analysis/analysis.h"

namespace {

void Clear(double *a, double *b) {
    if (a != nullptr) *a = 0.0;
    if (b != nullptr) *b = 0.0;
}

int Check(const double *x, int n, const void *out1, const void *out2) {
    if (n < 1) return ANALYSIS_BAD_COUNT;
    if (x == nullptr || out1 == nullptr || out2 == nullptr) return ANALYSIS_BAD_ARGUMENT;
    return ANALYSIS_OK;
}

// Four running sums, added together at the end: each addition waits only on its own
// sum, so a long record goes about four times as fast as with one. Sums of codes are
// exact either way.
constexpr int kSums = 4;

template <typename Term>
double Sum(const double *x, int n, Term term) {
    double s[kSums] = {};
    int i = 0;
    for (; i + kSums <= n; i += kSums)
        for (int j = 0; j < kSums; ++j) s[j] += term(x[i + j]);
    for (int j = 0; i < n; ++i, ++j) s[j] += term(x[i]);
    return (s[0] + s[1]) + (s[2] + s[3]);
}

double Mean(const double *x, int n) {
    return Sum(x, n, [](double v) { return v; }) / n;
}

// Second pass about the mean: no cancellation for records far from zero.
double RmsAbout(const double *x, int n, double mean) {
    return std::sqrt(Sum(x, n, [mean](double v) { return (v - mean) * (v - mean); }) / n);
}

// The largest and smallest value and the first index of each, as one search in
// ascending order that takes only a strictly larger (smaller) value finds them: a NaN at
// x[0] stays the answer, any later NaN is passed over. The values come first, two at a
// time where the processor compares pairs (its max and min keep the second operand, the
// candidate, against a NaN, as the search does); then the first place of each.
int FirstIndexOf(const double *x, int n, double v) {
    for (int i = 0; i < n; ++i)
        if (x[i] == v) return i;
    return 0;  // a NaN: x[0] itself
}

void FindExtremes(const double *x, int n, int *hi, int *lo) {
    double high = x[0];
    double low = x[0];
    int i = 1;
#if defined(__SSE2__)
    __m128d highs = _mm_set1_pd(x[0]);
    __m128d lows = highs;
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_loadu_pd(x + i);
        highs = _mm_max_pd(v, highs);
        lows = _mm_min_pd(v, lows);
    }
    double pair[2];
    _mm_storeu_pd(pair, highs);
    high = pair[1] > pair[0] ? pair[1] : pair[0];
    _mm_storeu_pd(pair, lows);
    low = pair[1] < pair[0] ? pair[1] : pair[0];
#endif
    for (; i < n; ++i) {
        if (x[i] > high) high = x[i];
        if (x[i] < low) low = x[i];
    }
    *hi = FirstIndexOf(x, n, high);
    *lo = FirstIndexOf(x, n, low);
}

}  // namespace

int StdDev(const double *x, int n, double *mean, double *deviation) {
    Clear(mean, deviation);
    const int status = Check(x, n, mean, deviation);
    if (status != ANALYSIS_OK) return status;
    *mean = Mean(x, n);
    *deviation = RmsAbout(x, n, *mean);
    return ANALYSIS_OK;
}

int ACDCEstimator(const double *x, int n, double *ac, double *dc) {
    Clear(ac, dc);
    const int status = Check(x, n, ac, dc);
    if (status != ANALYSIS_OK) return status;
    *dc = Mean(x, n);
    *ac = RmsAbout(x, n, *dc);
    return ANALYSIS_OK;
}

int MaxMin1D(const double *x, int n, double *max, int *maxIndex, double *min, int *minIndex) {
    Clear(max, min);
    if (maxIndex != nullptr) *maxIndex = 0;
    if (minIndex != nullptr) *minIndex = 0;
    if (n < 1) return ANALYSIS_BAD_COUNT;
    if (x == nullptr || max == nullptr || maxIndex == nullptr || min == nullptr ||
        minIndex == nullptr)
        return ANALYSIS_BAD_ARGUMENT;
    int hi = 0;
    int lo = 0;
    FindExtremes(x, n, &hi, &lo);
    *max = x[hi];
    *maxIndex = hi;
    *min = x[lo];
    *minIndex = lo;
    return ANALYSIS_OK;
}
