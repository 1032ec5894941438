// The module's ADC parameter block as it crosses the link and the module library's
// interface: 296 bytes, little-endian, no gaps. The module reads and answers it whole.
#pragma once

#include <cstddef>
#include <cstdint>

struct ADC_PARS_QARN {
    std::uint16_t ClkSource;
    std::uint16_t EnableClkOutput;
    std::uint16_t InputMode;  // 0 free run, 1 digital start condition, 3 analogue start condition
    std::uint16_t SynchroAdType;      // analogue condition: 0 level, 1 crossing
    std::uint16_t SynchroAdMode;      // analogue condition: 1 above / upward, 0 below / downward
    std::uint16_t SynchroAdChannel;   // analogue: channel word; digital: the TTL mode
    std::int16_t SynchroAdPorog;      // analogue: threshold code; digital: the TTL line mask
    std::uint16_t ChannelsQuantity;   // entries of ControlTable in use
    std::uint16_t ControlTable[128];  // channel words: channel + 64 * range index
    double AdcRate;                   // kHz
    double InterKadrDelay;            // ms
    double KadrRate;                  // kHz, computed by the module
};

static_assert(sizeof(ADC_PARS_QARN) == 296);
static_assert(offsetof(ADC_PARS_QARN, ClkSource) == 0);
static_assert(offsetof(ADC_PARS_QARN, EnableClkOutput) == 2);
static_assert(offsetof(ADC_PARS_QARN, InputMode) == 4);
static_assert(offsetof(ADC_PARS_QARN, SynchroAdType) == 6);
static_assert(offsetof(ADC_PARS_QARN, SynchroAdMode) == 8);
static_assert(offsetof(ADC_PARS_QARN, SynchroAdChannel) == 10);
static_assert(offsetof(ADC_PARS_QARN, SynchroAdPorog) == 12);
static_assert(offsetof(ADC_PARS_QARN, ChannelsQuantity) == 14);
static_assert(offsetof(ADC_PARS_QARN, ControlTable) == 16);
static_assert(offsetof(ADC_PARS_QARN, AdcRate) == 272);
static_assert(offsetof(ADC_PARS_QARN, InterKadrDelay) == 280);
static_assert(offsetof(ADC_PARS_QARN, KadrRate) == 288);
