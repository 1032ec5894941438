#include "measure/code_density.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measure/record_check.h"

namespace qarn::measure {

namespace {

CodeExtreme Largest(const std::vector<double> &v, int firstCode, bool wantMax) {
    std::size_t at = 0;
    for (std::size_t k = 1; k < v.size(); ++k)
        if (wantMax ? v[k] > v[at] : v[k] < v[at]) at = k;
    return CodeExtreme{Valued(v[at]), firstCode + static_cast<int>(at)};
}

// The largest share of the sine's period, as a fraction, into which no sample falls,
// to within 1 / n: each sample's phase marks one of n equal cells.
double LargestPhaseGap(int n, double cyclesPerSample) {
    std::vector<unsigned char> marked(n, 0);
    for (int i = 0; i < n; ++i) {
        const double turns = i * cyclesPerSample;
        const int cell = static_cast<int>((turns - std::floor(turns)) * n);
        marked[std::min(std::max(cell, 0), n - 1)] = 1;
    }
    int longest = 0;
    int run = 0;
    // Twice round, so that a run across the wrap is counted whole.
    for (int i = 0; i < 2 * n; ++i) {
        run = marked[i % n] ? 0 : run + 1;
        longest = std::max(longest, std::min(run, n));
    }
    return (longest + 1.0) / n;
}

CodeDensity Failed(CodeDensity d, Reason reason) {
    d.status = reason;
    d.dnl.clear();
    d.inl.clear();
    d.missingCodes.clear();
    d.dnlMax.value = d.dnlMin.value = d.inlMax.value = d.inlMin.value = Missing(reason);
    return d;
}

}  // namespace

CodeDensity MeasureCodeDensity(const double *x, int n, const Scale &scale, double cyclesPerSample) {
    CodeDensity d;
    const RecordFacts facts = ExamineRecord(x, n, scale);
    if (facts.reason == Reason::kBadArgument || facts.reason == Reason::kNotFinite)
        return Failed(d, facts.reason);
    if (!(cyclesPerSample >= 0.0 && cyclesPerSample < 0.5)) return Failed(d, Reason::kBadArgument);

    const double lsb = Lsb(scale);
    d.hits.assign(kCodeCount, 0);
    for (int i = 0; i < n; ++i) {
        const double code = std::clamp(std::round(x[i] / lsb), double{kCodeMin}, double{kCodeMax});
        ++d.hits[static_cast<int>(code) - kCodeMin];
    }
    if (facts.reason == Reason::kDcOnly) return Failed(d, Reason::kDcOnly);
    int low = 0;
    while (d.hits[low] == 0) ++low;
    int high = kCodeCount - 1;
    while (d.hits[high] == 0) --high;
    d.firstCode = low + 1 + kCodeMin;
    d.lastCode = high - 1 + kCodeMin;
    const int measured = high - low - 1;
    if (measured < kMinMeasuredCodes) return Failed(d, Reason::kFewCodes);
    if (n < kMinHitsPerCode * (high - low + 1)) return Failed(d, Reason::kTooShort);

    // Transition t[j] is the lower edge of code low + 1 + j: the sine's cumulative
    // distribution there is the share of samples below it, and C - A cos(pi F) inverts
    // it. Offset and amplitude fall out of the widths' average, so C = 0, A = 1.
    std::vector<double> t(measured + 1);
    long long below = 0;
    for (int j = 0; j <= measured; ++j) {
        below += d.hits[low + j];
        t[j] = -std::cos(std::numbers::pi * static_cast<double>(below) / n);
    }
    const double width = (t[measured] - t[0]) / measured;
    d.dnl.resize(measured);
    d.inl.resize(measured);
    for (int j = 0; j < measured; ++j) {
        d.dnl[j] = (t[j + 1] - t[j]) / width - 1.0;
        d.inl[j] = (t[j + 1] - t[0]) / width - (j + 1);
        if (d.hits[low + 1 + j] == 0) d.missingCodes.push_back(d.firstCode + j);
    }
    d.dnlMax = Largest(d.dnl, d.firstCode, true);
    d.dnlMin = Largest(d.dnl, d.firstCode, false);
    d.inlMax = Largest(d.inl, d.firstCode, true);
    d.inlMin = Largest(d.inl, d.firstCode, false);

    if (cyclesPerSample > 0.0) {
        const double amplitudeLsb = (high - low + 1) / 2.0;
        const double gap = LargestPhaseGap(n, cyclesPerSample);
        const double spacing = 2.0 * std::numbers::pi * amplitudeLsb * gap;
        if (gap > 4.0 / n && spacing > kPhaseGapFailLsb) return Failed(d, Reason::kFewPhases);
        if (gap > 4.0 / n && spacing > kPhaseGapWarnLsb) d.warning = Reason::kFewPhases;
    }
    d.status = Reason::kNone;
    return d;
}

}  // namespace qarn::measure
