// What the module's converter can do: its rates are divisions of a 24 MHz clock, and a
// frame is its table's entries plus a delay of whole clock periods. A parameter block
// that claims rates beyond these comes from a broken module; any wait worked out from
// it would be as absurd as its figures.
#pragma once

#include <string>

#include "devlink/adc_pars.h"

namespace qarn::devlink {

constexpr double kAdcClockKhz = 24000.0;
constexpr unsigned kMinAdcDivider = 60;     // 400 kHz
constexpr unsigned kMaxAdcDivider = 65535;  // 0.366 kHz
constexpr unsigned kMaxDelayPeriods = 65535;
constexpr unsigned kMaxTableEntries = 128;

// Whether the block's entry count, conversion rate, frame rate and delay are ones the
// converter can have; on failure it says which is not.
bool RatesTheConverterCanHave(const ADC_PARS_QARN &pars, std::string *why);

}  // namespace qarn::devlink
