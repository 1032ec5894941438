// The measurements on the panels: the table of the measurements panel, the marks of the
// tone and its harmonics on the spectrum, and DNL and INL per code in place of the
// histogram.
#pragma once

#include "analysis/measurements.h"

extern int MeasurePanelHandle;  // 0 while the measurements panel is not open
extern int CodeErrorView;       // 1: the histogram view shows DNL and INL per code

// How much the next redraw has to measure for what is on show.
MeasureDepth MeasurementWanted();

// The table of ChannelMeasurement on the measurements panel, if it is open.
int ShowMeasurements();
// In place of the table, why there is none (no block, the channel is not in it).
int ShowNoMeasurement(const char *why);

// The tone and the harmonics the measurement counted, as markers over the spectrum that
// DrawSpektr has just drawn from the first `spectrumPoints` samples.
int DrawSpectrumMarks(int panel, int control, int spectrumPoints);
// DNL and INL of every measured code, as two traces over the codes.
int DrawCodeErrors(int panel, int control);
