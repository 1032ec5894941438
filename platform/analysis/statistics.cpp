// Mean, deviation and extremes of a record.
#include <cmath>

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

double Mean(const double *x, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += x[i];
    return sum / n;
}

// Second pass about the mean: no cancellation for records far from zero.
double RmsAbout(const double *x, int n, double mean) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = x[i] - mean;
        sum += d * d;
    }
    return std::sqrt(sum / n);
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
    for (int i = 1; i < n; ++i) {
        if (x[i] > x[hi]) hi = i;
        if (x[i] < x[lo]) lo = i;
    }
    *max = x[hi];
    *maxIndex = hi;
    *min = x[lo];
    *minIndex = lo;
    return ANALYSIS_OK;
}
