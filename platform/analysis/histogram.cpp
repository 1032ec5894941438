// Counts of a record over equal intervals, with the boundary convention of analysis.h.
#include <cmath>

#include "platform/analysis/analysis.h"

namespace {

// Interval of a value known to lie in [base, top]. The quotient can land one off on
// either side of a computed edge, so the guess is checked against the edges themselves.
int IntervalOf(double v, double base, double width, int intervals) {
    const double q = (v - base) / width;
    int i = q >= intervals ? intervals - 1 : q > 0.0 ? static_cast<int>(q) : 0;
    if (i > 0 && v < base + i * width) --i;
    if (i + 1 < intervals && v >= base + (i + 1) * width) ++i;
    return i;
}

}  // namespace

int Histogram(const double *x, int n, double base, double top, int *counts, double *axis,
              int intervals) {
    if (intervals >= 1) {
        for (int i = 0; i < intervals; ++i) {
            if (counts != nullptr) counts[i] = 0;
            if (axis != nullptr) axis[i] = 0.0;
        }
    }
    if (n < 1) return ANALYSIS_BAD_COUNT;
    if (x == nullptr || counts == nullptr || axis == nullptr || intervals < 1 ||
        !std::isfinite(base) || !std::isfinite(top) || !(top > base))
        return ANALYSIS_BAD_ARGUMENT;
    const double width = (top - base) / intervals;
    if (!std::isfinite(width) || !(width > 0.0)) return ANALYSIS_BAD_ARGUMENT;
    for (int i = 0; i < intervals; ++i) axis[i] = base + i * width;
    for (int k = 0; k < n; ++k) {
        const double v = x[k];
        if (!(v >= base && v <= top)) continue;  // also drops NaN
        ++counts[IntervalOf(v, base, width, intervals)];
    }
    return ANALYSIS_OK;
}
