/*
 * Tests digital lines or an analogue code against a start condition. Both condition types are
 * filled from the same block fields: SynchroAdPorog is a line mask for one and a threshold code
 * for the other.
 */
#include "emulator/start_condition.h"

namespace qarn::emu {

bool DigitalCondition::Met(std::uint8_t inputs) const {
    // An empty mask is met at once in either mode.
    return mode == 0 ? (inputs & mask) == mask : (inputs & mask) == 0;
}

bool AnalogCondition::Met(std::optional<std::int16_t> previous, std::int16_t current) const {
    if (!crossing) return upward ? current > threshold : current < threshold;
    if (!previous) return false;
    // Equality counts as the old side: with threshold 100, codes 100 then 101 cross upward, 101
    // then 102 do not.
    return upward ? (*previous <= threshold && threshold < current)
                  : (*previous >= threshold && threshold > current);
}

DigitalCondition DigitalConditionOf(const ADC_PARS_QARN &pars) {
    return {static_cast<std::uint8_t>(pars.SynchroAdPorog & 0xFF), pars.SynchroAdChannel};
}

AnalogCondition AnalogConditionOf(const ADC_PARS_QARN &pars) {
    return {pars.SynchroAdChannel, pars.SynchroAdType == 1, pars.SynchroAdMode == 1,
            pars.SynchroAdPorog};
}

}  // namespace qarn::emu
