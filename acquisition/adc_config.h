// The configuration sequence of a streaming run: read the module's ADC parameter block,
// fill it from the settings, hand it over and read back what the module uses.
#pragma once

#include "wrapper/qarn_wrapper.h"

// channels: set to the number of enabled channels. With none, nothing is sent and the
// result is success. Otherwise 0 when all three wrapper calls succeeded (block then holds
// the read-back values, the rate text is shown and RealRate set), 1 on failure.
int ConfigureAdc(const int *channelOn, const int *channelGain, ADC_PARS_QARN &block, int &channels);

// The threshold of the analogue start condition as a code, truncated toward zero and
// kept in 16 bits.
std::int16_t ThresholdCode(double volts, int gain);
