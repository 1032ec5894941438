// The configuration sequence of a streaming run: read the module's ADC parameter block,
// fill it from the settings, hand it over and read back what the module uses.
#pragma once

#include <string>

#include "wrapper/qarn_wrapper.h"

// channels: set to the number of enabled channels. With none, nothing is sent and the
// result is success. Otherwise 0 when all three wrapper calls succeeded (block then holds
// the read-back values, the rate text is shown and RealRate set), 1 on failure.
int ConfigureAdc(const int *channelOn, const int *channelGain, ADC_PARS_QARN &block, int &channels);

// What the last ConfigureAdc has to tell the user beside its result, for the status
// line: empty, or which setting was not used as stored (a threshold beyond the full
// scale of its range, clipped to it). Its result does not change for it.
const std::string &AdcConfigNote();

// The threshold of the analogue start condition as a code, truncated toward zero: within
// the full scale of range `gain`, a threshold beyond it taken as the full scale.
std::int16_t ThresholdCode(double volts, int gain);
// Whether the threshold lies within the full scale of range `gain` (a bad range: no).
bool ThresholdInRange(double volts, int gain);
