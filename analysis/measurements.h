// The measurement of the selected channel of the current block: the measurement library
// over its codes, made at a redraw and read by the measurements view, the marks of the
// spectrum and the DNL/INL plot of the histogram view.
#pragma once

#include "measure/measure.h"

extern qarn::measure::Measurement ChannelMeasurement;
extern qarn::measure::Scale ChannelScale;  // the range the channel was taken with, in codes
extern int MeasuredChannel;                // -1: nothing is measured
extern int MeasuredPoints;
extern double MeasuredRateHz;
extern int MeasuredWhole;  // 0: the spectrum's figures only, the fit and code density not

// What a redraw measures.
enum MeasureDepth { kMeasureNothing = 0, kMeasureSpectrum = 1, kMeasureWhole = 2 };

// Measures n codes of `channel`, taken on range index `gain` at rateHz.
int MeasureChannel(const double *codes, int n, int channel, int gain, double rateHz,
                   MeasureDepth depth);
void ForgetMeasurement();
