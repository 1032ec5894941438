/*
 * Examines a record in two passes before it is measured: the first stops at an unusable value,
 * sums the samples and spots clipping, and the second takes the rms about the mean found by the
 * first.
 */
#include "measure/record_check.h"

#include <cmath>

namespace qarn::measure {

RecordFacts ExamineRecord(const double *x, int n, const Scale &scale) {
    RecordFacts facts;
    if (x == nullptr || n < 1 || !ValidScale(scale)) {
        facts.reason = Reason::kBadArgument;
        return facts;
    }
    const double lsb = Lsb(scale);
    // Half a code inside the end codes: a volts record converted from codes lands there.
    const double low = (kCodeMin + 0.5) * lsb;
    // In codes the LSB is 1, so the limits are -2047.5 and 2046.5: codes -2048 and 2047 trip them,
    // -2047 and 2046 do not.
    const double high = (kCodeMax - 0.5) * lsb;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!(std::fabs(x[i]) <= kLargestValue)) {  // NaN too
            facts.reason = Reason::kNotFinite;
            return facts;
        }
        sum += x[i];
        if (x[i] <= low || x[i] >= high) facts.clipped = true;
    }
    facts.mean = sum / n;
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = x[i] - facts.mean;
        squares += d * d;
    }
    facts.acRms = std::sqrt(squares / n);
    // A one-sample record has zero rms and therefore comes out as kDcOnly.
    facts.reason = facts.acRms < kDcOnlyRmsLsb * lsb ? Reason::kDcOnly : Reason::kNone;
    return facts;
}

}  // namespace qarn::measure
