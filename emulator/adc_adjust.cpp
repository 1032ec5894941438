/*
 * Checks a requested ADC block and rounds it to rates and delays that whole clock dividers can
 * produce. Validation runs to its end before any rounding, and the result is built in a local
 * copy. GridOf later recovers the integer divider and delay from the rounded block, using the same
 * rounding helper.
 */
#include "emulator/adc_adjust.h"

#include <cmath>

#include "devlink/refusal.h"

namespace qarn::emu {
namespace {

using devlink::Refuse;

// Both limits are applied before the cast, because converting a double outside the range of
// uint32_t is undefined.
std::uint32_t RoundedWithin(double value, std::uint32_t low, std::uint32_t high) {
    double r = std::round(value);
    if (!(r >= low)) return low;  // also NaN
    if (r > high) return high;
    return static_cast<std::uint32_t>(r);
}

}  // namespace

ADC_PARS_QARN PowerOnPars() {
    ADC_PARS_QARN pars{};
    pars.ChannelsQuantity = 1;
    pars.ControlTable[0] = 0;
    pars.AdcRate = 120.0;
    pars.InterKadrDelay = 0.0;
    pars.KadrRate = 120.0;
    return pars;
}

// Word 0xC7 passes as channel 7, range 3; 0x48 has channel bits equal to 8 and fails.
bool ValidChannelWord(std::uint16_t word) {
    return (word & 0xFF00) == 0 && ChannelOf(word) <= 7;
}

// 120 kHz gives 24000 / 120 = 200. 1000 kHz gives 24, which is raised to 60.
std::uint32_t DividerForRate(double rateKhz) {
    return RoundedWithin(kClockKhz / rateKhz, kMinDivider, kMaxDivider);
}

bool AdjustAdcPars(const ADC_PARS_QARN &asked, ADC_PARS_QARN &adjusted, std::string *why) {
    const std::uint16_t n = asked.ChannelsQuantity;
    if (n < 1 || n > 128) return Refuse(why, "ChannelsQuantity must be 1..128");
    for (std::uint16_t k = 0; k < n; ++k)
        if (!ValidChannelWord(asked.ControlTable[k])) return Refuse(why, "bad ControlTable entry");
    if (asked.ClkSource != 0) return Refuse(why, "ClkSource must be 0 (no external clock)");
    if (asked.EnableClkOutput > 1) return Refuse(why, "EnableClkOutput must be 0 or 1");
    // The mode decides how SynchroAdChannel is read: a 0 or 1 choice in mode 1, a channel word in
    // mode 3. Mode 0 leaves the synchro fields unchecked.
    switch (asked.InputMode) {
        case 0:
            break;
        case 1:
            if (asked.SynchroAdChannel > 1) return Refuse(why, "TTL mode must be 0 or 1");
            break;
        case 3:
            if (asked.SynchroAdType > 1) return Refuse(why, "SynchroAdType must be 0 or 1");
            if (asked.SynchroAdMode > 1) return Refuse(why, "SynchroAdMode must be 0 or 1");
            if (!ValidChannelWord(asked.SynchroAdChannel))
                return Refuse(why, "bad SynchroAdChannel word");
            break;
        default:
            return Refuse(why, "InputMode must be 0, 1 or 3");
    }
    if (!std::isfinite(asked.AdcRate) || asked.AdcRate <= 0)
        return Refuse(why, "AdcRate must be finite and above 0");
    if (!std::isfinite(asked.InterKadrDelay)) return Refuse(why, "InterKadrDelay must be finite");

    ADC_PARS_QARN out = asked;
    const std::uint32_t divider = DividerForRate(asked.AdcRate);
    out.AdcRate = kClockKhz / divider;
    const double delay = asked.InterKadrDelay < 0 ? 0.0 : asked.InterKadrDelay;
    // The delay is counted in periods of the rounded rate, not the requested one. For 120 kHz, 4
    // entries and a delay of 0.02, 2.4 periods become 2, the delay becomes 2 * 200 / 24000 =
    // 0.01667 and KadrRate 120 / 6 = 20.
    const std::uint32_t periods = RoundedWithin(delay * out.AdcRate, 0, kMaxDelayPeriods);
    out.InterKadrDelay = periods * static_cast<double>(divider) / kClockKhz;
    out.KadrRate = out.AdcRate / (n + periods);
    adjusted = out;
    return true;
}

FrameGrid GridOf(const ADC_PARS_QARN &pars) {
    FrameGrid grid;
    grid.entries = pars.ChannelsQuantity == 0 ? 1 : pars.ChannelsQuantity;
    grid.divider = DividerForRate(pars.AdcRate);
    // The product is a whole number apart from floating-point error, which the rounding removes:
    // 0.01667 * 120 gives 2 again.
    grid.delayPeriods = RoundedWithin(pars.InterKadrDelay * pars.AdcRate, 0, kMaxDelayPeriods);
    return grid;
}

}  // namespace qarn::emu
