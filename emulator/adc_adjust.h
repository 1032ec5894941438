// The ADC parameter block as the module checks and rounds it.
#pragma once

#include <cstdint>
#include <string>

#include "devlink/adc_pars.h"
#include "emulator/pacing.h"

namespace qarn::emu {

constexpr double kClockKhz = 24000.0;
constexpr std::uint32_t kMinDivider = 60;  // 400 kHz is the top conversion rate
constexpr std::uint32_t kMaxDivider = 65535;
constexpr std::uint32_t kMaxDelayPeriods = 65535;

ADC_PARS_QARN PowerOnPars();

// Channel + 64 * range index, nothing above bit 7, one of the eight inputs.
bool ValidChannelWord(std::uint16_t word);
inline int ChannelOf(std::uint16_t word) {
    return word & 63;
}
inline int RangeOf(std::uint16_t word) {
    return (word >> 6) & 3;
}

// The clock divider nearest to a conversion rate in kHz, within the divider's limits.
std::uint32_t DividerForRate(double rateKhz);

// Checks a block asked for and rounds it to what the module can do. On refusal `why`
// names the field and `adjusted` is untouched.
bool AdjustAdcPars(const ADC_PARS_QARN &asked, ADC_PARS_QARN &adjusted, std::string *why);

// The sampling grid of a block that AdjustAdcPars produced.
FrameGrid GridOf(const ADC_PARS_QARN &pars);

}  // namespace qarn::emu
