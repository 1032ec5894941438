// The four-parameter sine fit: the least-squares x[i] = A cos(w i + phi) + C over the
// whole record, with the frequency w found by Gauss-Newton steps from a first guess.
// Its residual is everything that is not the sine, whatever the window would make of it.
#pragma once

#include "measure/result.h"
#include "measure/scale.h"

namespace qarn::measure {

constexpr int kMinFitSamples = 16;
constexpr int kMaxFitIterations = 30;

struct SineFit {
    Reason status = Reason::kNotMeasured;
    int iterations = 0;
    Figure frequencyHz;
    Figure frequencyUncertaintyHz;  // standard uncertainty, residual taken as white noise
    Figure amplitude;               // peak, in the record's unit
    Figure amplitudeVolts;
    Figure phaseRad;  // of the cosine at the first sample, -pi ... pi
    Figure offset;    // in the record's unit
    Figure offsetVolts;
    Figure residualRms;  // in the record's unit
    Figure residualRmsVolts;
    Figure sinadDb;  // the sine's rms over the residual's
    Figure enob;     // log2(full-scale range / (residual rms * sqrt 12))
};

// initialFrequencyHz: a first guess well within a bin of the tone (the spectrum's
// refined frequency is).
SineFit FitSine(const double *x, int n, double rateHz, const Scale &scale,
                double initialFrequencyHz);

}  // namespace qarn::measure
