// The measurements of a channel as the program shows them: a table of aligned columns
// (figure, value, unit, and for a figure without a value the reason in words), and the
// lines above it that say what was measured and how the block was taken.
#pragma once

#include <string>

#include "measure/measure.h"
#include "state/data_meta.h"

// Every row of the measurement table (measure/figure_list.h), group by group.
std::string MeasurementTableText(const qarn::measure::Measurement &m,
                                 const qarn::measure::Scale &scale);

// "Канал Ch1, ±5 В: 12000 точек по 120000 Гц" and a line on how the block was taken; when
// its rate is unknown, what the rate was taken from.
std::string MeasurementHeaderText(int channel, int points, double rateHz, bool rateKnown,
                                  const DataFileMeta &meta, double volts);
