/*
 * Tests whether the rates in a parameter block are possible for the converter's clock, in an order
 * where each bound rests on figures already accepted: entry count, conversion rate, then frame
 * rate.
 */
#include "devlink/adc_rates.h"

#include <cmath>

#include "devlink/refusal.h"

namespace qarn::devlink {
namespace {

// Room for the rounding of a module that works the figures out another way.
constexpr double kTolerance = 1e-9;

// The tolerance is relative, so a low bound of 0 stays exactly 0.
bool Within(double value, double low, double high) {
    return std::isfinite(value) && value >= low * (1.0 - kTolerance) &&
           value <= high * (1.0 + kTolerance);
}

}  // namespace

bool RatesTheConverterCanHave(const ADC_PARS_QARN &pars, std::string *why) {
    const unsigned n = pars.ChannelsQuantity;
    // Comes first because n divides the conversion rate below.
    if (n < 1 || n > kMaxTableEntries) return Refuse(why, "channel count outside 1..128");
    const double fastest = kAdcClockKhz / kMinAdcDivider;
    const double slowest = kAdcClockKhz / kMaxAdcDivider;
    if (!Within(pars.AdcRate, slowest, fastest))
        return Refuse(why, "conversion rate outside what the clock divides to");
    // With 4 entries at 100 kHz, a frame rate above 25 kHz is refused.
    if (!Within(pars.KadrRate, pars.AdcRate / (n + kMaxDelayPeriods), pars.AdcRate / n))
        return Refuse(why, "frame rate beyond the conversion rate over the entries and delay");
    // One over a rate in kHz is a period in ms, the delay's unit.
    const double longestDelayMs = kMaxDelayPeriods * (1.0 / slowest);
    if (!Within(pars.InterKadrDelay, 0.0, longestDelayMs))
        return Refuse(why, "delay between frames outside what the clock can count");
    return true;
}

}  // namespace qarn::devlink
