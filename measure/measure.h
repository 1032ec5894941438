// The whole measurement set of one channel's record, each part with its own validity.
#pragma once

#include "measure/code_density.h"
#include "measure/sine_fit.h"
#include "measure/spectral_figures.h"

namespace qarn::measure {

struct Measurement {
    SpectralFigures spectrum;
    SineFit fit;              // started from the spectrum's frequency
    CodeDensity codeDensity;  // only for a record the spectrum finds a tone in
};

Measurement MeasureRecord(const double *x, int n, double rateHz, const Scale &scale);

}  // namespace qarn::measure
