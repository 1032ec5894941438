// The figures of merit of one channel's record taken from its windowed spectrum.
#pragma once

#include "measure/lines.h"
#include "measure/result.h"
#include "measure/scale.h"

namespace qarn::measure {

struct HarmonicFigure {
    Figure frequencyHz;  // folded into 0 ... rate / 2
    Figure levelDbc;
};

struct SpectralFigures {
    Reason status = Reason::kNotMeasured;  // kNone, or what keeps the tone figures away
    double binWidthHz = 0.0;
    int peakBin = 0;
    Figure peakFrequencyHz;  // the largest bin above DC, to the resolution of one bin
    Figure frequencyHz;      // the tone, refined below one bin
    Figure amplitude;        // peak, in the record's unit
    Figure amplitudeVolts;
    Figure amplitudeDbfs;
    Figure offset;  // DC level, in the record's unit
    Figure offsetVolts;
    Figure sinadDb;
    Figure snrDb;  // harmonics 2 ... 6 left out, spurs counted as noise
    Figure thdDb;  // harmonics 2 ... 6 against the tone (negative dB)
    Figure sfdrDbc;
    Figure sfdrDbfs;
    Figure spurFrequencyHz;
    int spurHarmonic = 0;          // 2 ... 6 when the largest spur is that harmonic, else 0
    Figure enob;                   // from SINAD as measured
    Figure enobFullScale;          // from SINAD referred to a full-scale sine
    Figure noiseFloorDbfs;         // average noise per bin of width rate / n
    Figure noiseDensityDbfsPerHz;  // the same per hertz
    HarmonicFigure harmonics[kHarmonicCount];  // harmonics[j] is harmonic j + 2
};

// x: n samples of one channel, in codes or volts as scale says; rateHz: its sample rate.
SpectralFigures MeasureSpectrum(const double *x, int n, double rateHz, const Scale &scale);

}  // namespace qarn::measure
