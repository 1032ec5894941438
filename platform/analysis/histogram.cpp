// Counts of a record over equal intervals, with the boundary convention of analysis.h.
#include <algorithm>
#include <cmath>

#include "platform/analysis/analysis.h"

namespace {

// Interval of a value known to lie in [base, top]. The quotient, here a product with
// the reciprocal width, can land one off on either side of a computed edge, so the guess
// is checked against the edges themselves, edge[i] = base + i * width: whatever the
// guess within one, the answer is the interval whose edges hold v.
int IntervalOf(double v, double base, double perWidth, const double *edge, int intervals) {
    const double q = (v - base) * perWidth;
    int i = q >= intervals ? intervals - 1 : q > 0.0 ? static_cast<int>(q) : 0;
    if (i > 0 && v < edge[i]) --i;
    if (i + 1 < intervals && v >= edge[i + 1]) ++i;
    return i;
}

// A record of ADC codes holds whole numbers over a short span. Those are tallied per
// number first, and each number present is then placed once, as each of its values
// would have been; anything else is placed value by value. Up to 4096 numbers: every
// code of a 12-bit converter.
constexpr int kLongestSpan = 4096;
constexpr double kExactWhole = 1e15;  // whole numbers below this add and subtract exactly
constexpr int kBlock = 1024;

// number[k] = x[k] - low for a whole x[k] in [base, top], else -1: a loop without
// branches, which vectorises (this file is built without floating-point traps).
void WholeNumbers(const double *x, int n, double base, double top, double low, int *number) {
    for (int k = 0; k < n; ++k) {
        const double v = x[k];
        const double offset = ((v >= base) & (v <= top)) ? v - low : -1.0;
        const int whole = static_cast<int>(offset);
        number[k] = whole == offset ? whole : -1;
    }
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
    const double perWidth = 1.0 / width;
    auto place = [&](double v) { return IntervalOf(v, base, perWidth, axis, intervals); };

    const double low = std::ceil(base);
    const double span = std::floor(top) - low + 1.0;  // whole numbers in [base, top]
    if (!(span >= 1.0 && span <= kLongestSpan && -low < kExactWhole && top < kExactWhole)) {
        for (int k = 0; k < n; ++k) {
            const double v = x[k];
            if (v >= base && v <= top) ++counts[place(v)];  // a NaN is neither
        }
        return ANALYSIS_OK;
    }
    const int numbers = static_cast<int>(span);
    int tally[kLongestSpan + 1] = {};  // tally[0]: values that are not whole
    int number[kBlock];
    for (int k = 0; k < n; k += kBlock) {
        const int m = std::min(kBlock, n - k);
        WholeNumbers(x + k, m, base, top, low, number);
        for (int j = 0; j < m; ++j) ++tally[number[j] + 1];
        if (tally[0] == 0) continue;
        for (int j = 0; j < m; ++j)
            if (number[j] < 0 && x[k + j] >= base && x[k + j] <= top) ++counts[place(x[k + j])];
        tally[0] = 0;
    }
    for (int c = 0; c < numbers; ++c)
        if (tally[c + 1] != 0) counts[place(low + c)] += tally[c + 1];
    return ANALYSIS_OK;
}
