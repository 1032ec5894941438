// Start conditions that hold a started stream back until they are met.
#pragma once

#include <cstdint>
#include <optional>

#include "devlink/adc_pars.h"

namespace qarn::emu {

// InputMode 1: mode 0 waits for every masked line high, mode 1 for every masked line low.
struct DigitalCondition {
    std::uint8_t mask = 0;
    std::uint16_t mode = 0;
    bool Met(std::uint8_t inputs) const;
};

// InputMode 3: the channel word sampled on the frame grid against a threshold code.
struct AnalogCondition {
    std::uint16_t word = 0;
    bool crossing = false;  // SynchroAdType 1; else a level
    bool upward = false;    // SynchroAdMode 1: above / upward; else below / downward
    std::int16_t threshold = 0;
    // `previous` is the code one frame earlier; a crossing needs one.
    bool Met(std::optional<std::int16_t> previous, std::int16_t current) const;
};

DigitalCondition DigitalConditionOf(const ADC_PARS_QARN &pars);
AnalogCondition AnalogConditionOf(const ADC_PARS_QARN &pars);

}  // namespace qarn::emu
