// The code-density test: the histogram of a sine's codes, with the sine's own
// probability density taken out through its cumulative distribution, gives every
// transition level and so each code's width (DNL) and the transitions' departure from
// the straight line through the outermost measured ones (end-point INL), in LSB.
#pragma once

#include <vector>

#include "measure/result.h"
#include "measure/scale.h"

namespace qarn::measure {

// Below this many samples per spanned code the count of a code near the sine's middle is
// too small to resolve a tenth of an LSB.
constexpr int kMinHitsPerCode = 16;
constexpr int kMinMeasuredCodes = 4;
// Where the record's phases leave gaps, the samples near the sine's middle lie this far
// apart (LSB) at most before the test warns; beyond a whole LSB codes may be stepped over
// and the test has no result.
constexpr double kPhaseGapWarnLsb = 0.1;
constexpr double kPhaseGapFailLsb = 1.0;

struct CodeExtreme {
    Figure value;  // LSB
    int code = 0;
};

struct CodeDensity {
    Reason status = Reason::kNotMeasured;
    Reason warning = Reason::kNone;  // kFewPhases: valid, but coarser than the record allows
    std::vector<int> hits;           // per code, kCodeMin ... kCodeMax
    // The measured codes lie strictly between the lowest and the highest code hit (the
    // end codes also hold whatever lies beyond them): firstCode ... lastCode.
    int firstCode = 0;
    int lastCode = -1;
    std::vector<double> dnl;  // dnl[k - firstCode]
    std::vector<double> inl;  // at each code's upper transition; 0 at lastCode
    std::vector<int> missingCodes;
    CodeExtreme dnlMax, dnlMin, inlMax, inlMin;
};

// x: a sine record in codes or volts as scale says. The sine may overdrive the converter.
// cyclesPerSample: the tone's frequency over the sample rate, to check that the record
// sweeps enough distinct phases; 0 skips the check.
CodeDensity MeasureCodeDensity(const double *x, int n, const Scale &scale, double cyclesPerSample);

}  // namespace qarn::measure
