// The facts about a record that decide which figures it can carry.
#pragma once

#include "measure/result.h"
#include "measure/scale.h"

namespace qarn::measure {

struct RecordFacts {
    Reason reason = Reason::kNotMeasured;  // kNone, kBadArgument, kNotFinite or kDcOnly
    bool clipped = false;                  // a sample sits on an end code (or beyond, for volts)
    double mean = 0.0;
    double acRms = 0.0;  // root-mean-square about the mean
};

// No converter gives values this large, and their squares and transforms would overflow:
// they count as not finite.
constexpr double kLargestValue = 1e100;

// A record whose values stay within this of their mean (in LSB, rms) has no AC content:
// a quantised constant, or one that flickers between two codes now and then.
constexpr double kDcOnlyRmsLsb = 0.05;

RecordFacts ExamineRecord(const double *x, int n, const Scale &scale);

}  // namespace qarn::measure
