// What meets a digital and an analogue start condition.
#include <gtest/gtest.h>

#include "emulator/start_condition.h"

namespace qarn::emu {
namespace {

// Mode 0 wants every masked line high and mode 1 every masked line low; lines outside the mask
// don't matter. With mask 0x05, inputs 0xFD meet mode 0 because 0xFD & 0x05 is 0x05, and 0xFA
// meets mode 1 because the same AND gives 0. An empty mask is met in both modes.
struct DigitalCase {
    std::uint8_t mask;
    std::uint16_t mode;
    std::uint8_t inputs;
    bool met;
};

class DigitalConditionTest : public ::testing::TestWithParam<DigitalCase> {};

TEST_P(DigitalConditionTest, ComparesTheMaskedLines) {
    ADC_PARS_QARN pars{};
    // The high byte is filled on purpose: if it leaked into the mask, the empty-mask rows would no
    // longer be met in mode 0 with all inputs low.
    pars.SynchroAdPorog =
        static_cast<std::int16_t>(0x7F00 | GetParam().mask);  // only the low byte counts
    // For the digital condition the mode travels in SynchroAdChannel, not in SynchroAdMode.
    pars.SynchroAdChannel = GetParam().mode;
    EXPECT_EQ(DigitalConditionOf(pars).Met(GetParam().inputs), GetParam().met);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DigitalConditionTest,
    ::testing::Values(DigitalCase{0x00, 0, 0x00, true}, DigitalCase{0x00, 1, 0xFF, true},
                      DigitalCase{0x05, 0, 0x05, true}, DigitalCase{0x05, 0, 0xFD, true},
                      DigitalCase{0x05, 0, 0x04, false}, DigitalCase{0x05, 1, 0xFA, true},
                      DigitalCase{0x05, 1, 0x01, false}, DigitalCase{0xFF, 0, 0xFE, false},
                      DigitalCase{0xFF, 0, 0xFF, true}, DigitalCase{0xFF, 1, 0x00, true}));

// Type 0 judges the current code alone; type 1 also needs the previous one, to see the threshold
// crossed.
struct AnalogCase {
    std::uint16_t type;
    std::uint16_t mode;
    std::optional<std::int16_t> previous;
    std::int16_t current;
    bool met;
};

class AnalogConditionTest : public ::testing::TestWithParam<AnalogCase> {};

TEST_P(AnalogConditionTest, LevelOrCrossingAgainstTheThreshold) {
    ADC_PARS_QARN pars{};
    pars.SynchroAdType = GetParam().type;
    pars.SynchroAdMode = GetParam().mode;
    pars.SynchroAdPorog = 100;
    EXPECT_EQ(AnalogConditionOf(pars).Met(GetParam().previous, GetParam().current), GetParam().met);
}

// Stands for a first sample with nothing before it. A level can still be decided, but a crossing
// can't: 150 is above 100 and yet not met.
constexpr std::optional<std::int16_t> kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, AnalogConditionTest,
    ::testing::Values(
        // Level above (mode 1) and below (mode 0); the threshold itself is neither.
        AnalogCase{0, 1, kNone, 101, true}, AnalogCase{0, 1, kNone, 100, false},
        AnalogCase{0, 0, kNone, 99, true}, AnalogCase{0, 0, kNone, 100, false},
        // Upward: previous <= threshold < current.
        AnalogCase{1, 1, 100, 101, true}, AnalogCase{1, 1, 50, 150, true},
        AnalogCase{1, 1, 101, 150, false}, AnalogCase{1, 1, 50, 100, false},
        AnalogCase{1, 1, kNone, 150, false},
        // Downward: previous >= threshold > current.
        AnalogCase{1, 0, 100, 99, true}, AnalogCase{1, 0, 150, 50, true},
        AnalogCase{1, 0, 99, 50, false}, AnalogCase{1, 0, 150, 100, false},
        AnalogCase{1, 0, kNone, 50, false}));

}  // namespace
}  // namespace qarn::emu
