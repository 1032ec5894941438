// The parameter block as the module checks and rounds it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "emulator/adc_pars.h"

namespace emu {
namespace {

// Checks how AdjustAdcPars treats a requested block: which values it rounds, which it refuses, and
// what it leaves in the output afterwards. Requests are made by altering a fresh copy of the
// PowerOnPars block, so an untouched field cannot be the cause of a refusal. RateTest compares the
// written rates and delay with a table, and ValidationTest compares the verdict for one change at
// a time. The last test passes an adjusted block on to GridOf and checks the same timing as whole
// clock ticks.
TEST(AdcParsTest, PowerOnBlock) {
    const ADC_PARS_QARN p = PowerOnPars();
    EXPECT_EQ(p.ChannelsQuantity, 1);
    EXPECT_EQ(p.ControlTable[0], 0);
    EXPECT_EQ(p.InputMode, 0);
    EXPECT_EQ(p.AdcRate, 120.0);
    EXPECT_EQ(p.InterKadrDelay, 0.0);
    EXPECT_EQ(p.KadrRate, 120.0);
}

// The first three fields are the request and the last three the expected result. With kHz and ms,
// n / AdcRate is a time in ms and its inverse is again in kHz.
struct RateCase {
    double askedKhz;
    double askedDelayMs;
    std::uint16_t channels;
    double adcRate;     // 24000 / divider
    double delayMs;     // whole conversions
    double kadrRate;
};

class RateTest : public ::testing::TestWithParam<RateCase> {};

// The written values are checked twice: against the table and against the frame formula, so a
// wrong table row cannot pass unnoticed. For 3 channels at 100 kHz with 0.1 ms of delay, the frame
// takes 0.03 + 0.1 = 0.13 ms, which is 100 / 13 kHz.
TEST_P(RateTest, RoundsToTheClockAndDerivesTheFrameRate) {
    const RateCase &c = GetParam();
    // Only three fields are changed below; the control table and input mode keep their power-on
    // values, which are accepted.
    ADC_PARS_QARN asked = PowerOnPars(), got{};
    asked.ChannelsQuantity = c.channels;
    asked.AdcRate = c.askedKhz;
    asked.InterKadrDelay = c.askedDelayMs;
    std::string why;
    // Stops the case on a refusal, as the comparisons after it would only report the zeros of an
    // unfilled block.
    ASSERT_TRUE(AdjustAdcPars(asked, got, &why)) << why;
    EXPECT_DOUBLE_EQ(got.AdcRate, c.adcRate);
    // The delay is a whole number of periods divided by the rate, so it may differ from the
    // decimal literal in the last bits.
    EXPECT_NEAR(got.InterKadrDelay, c.delayMs, 1e-12);
    EXPECT_DOUBLE_EQ(got.KadrRate, c.kadrRate);
    // KadrRate = 1 / (n / AdcRate + InterKadrDelay).
    EXPECT_NEAR(got.KadrRate, 1.0 / (c.channels / got.AdcRate + got.InterKadrDelay), 1e-9 * got.KadrRate);
}

// Expected values: divider = round(24000 / rate) within 60..65535.
INSTANTIATE_TEST_SUITE_P(
    Table, RateTest,
    ::testing::Values(RateCase{120.0, 0.0, 1, 120.0, 0.0, 120.0},  // divider 200, exact
                      RateCase{120.0, 0.0, 3, 120.0, 0.0, 40.0},
                      RateCase{400.0, 0.0, 1, 400.0, 0.0, 400.0},   // the top rate
                      RateCase{1000.0, 0.0, 1, 400.0, 0.0, 400.0},  // divider 24 -> 60
                      RateCase{401.0, 0.0, 2, 400.0, 0.0, 200.0},
                      RateCase{7.0, 0.0, 1, 24000.0 / 3429, 0.0, 24000.0 / 3429},
                      RateCase{100.0, 0.0, 8, 100.0, 0.0, 12.5},
                      RateCase{0.3, 0.0, 1, 24000.0 / 65535, 0.0, 24000.0 / 65535},  // slowest
                      RateCase{1e-300, 0.0, 1, 24000.0 / 65535, 0.0, 24000.0 / 65535},
                      RateCase{100.0, 0.104, 3, 100.0, 0.1, 100.0 / 13},   // 10.4 periods -> 10
                      RateCase{100.0, 0.106, 3, 100.0, 0.11, 100.0 / 14},  // 10.6 -> 11
                      RateCase{120.0, -4.0, 2, 120.0, 0.0, 60.0},          // negative delay: none
                      RateCase{400.0, 1e9, 1, 400.0, 65535 / 400.0, 400.0 / 65536}));

using Change = std::function<void(ADC_PARS_QARN &)>;

// A change is a function and not a value, so one row can set several fields that only matter
// together, such as InputMode with SynchroAdChannel.
struct FieldCase {
    const char *what;
    Change change;
    bool ok;
};

class ValidationTest : public ::testing::TestWithParam<FieldCase> {};

// Changes a copy of the power-on block, hands it over with a separate output block, and expects
// both a reason and an unchanged marker when it is refused.
TEST_P(ValidationTest, AcceptsOrRefusesAndLeavesTheBlockInForceOnRefusal) {
    ADC_PARS_QARN asked = PowerOnPars();
    GetParam().change(asked);
    ADC_PARS_QARN inForce = PowerOnPars();
    // With one channel in force this entry is not in use, so the marker does not make the block
    // itself a bad one.
    inForce.ControlTable[5] = 0x1234;  // a marker that a refusal must leave alone
    std::string why;
    EXPECT_EQ(AdjustAdcPars(asked, inForce, &why), GetParam().ok) << GetParam().what;
    // An accepted request may overwrite the output block, so the marker is compared only after a
    // refusal.
    if (GetParam().ok) return;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(inForce.ControlTable[5], 0x1234);
}

// Neither rate <= 0 nor rate > 0 is true for NaN, so the verdict depends on how the check is
// written. These rows pin it to a refusal.
const double kNan = std::numeric_limits<double>::quiet_NaN();
// Used with both signs: plus for the rate, minus for the delay. A check for negative delays alone
// would take minus infinity as no delay, as it does -4.
const double kInf = std::numeric_limits<double>::infinity();

// The limits are tested from both sides: 128 channels pass and 129 do not, channel 7 passes and
// channel 8 does not. Bits above the low byte of a control word are refused as well. In the
// analogue rows SynchroAdChannel uses the layout of a control word, 129 = 1 + 2 * 64, while in the
// digital rows it is a mode of which 1 passes and 2 does not. With InputMode left at 0 even 0xFFFF
// in it is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidationTest,
    ::testing::Values(
        FieldCase{"power-on", [](ADC_PARS_QARN &) {}, true},
        FieldCase{"0 channels", [](ADC_PARS_QARN &p) { p.ChannelsQuantity = 0; }, false},
        FieldCase{"128 channels", [](ADC_PARS_QARN &p) { p.ChannelsQuantity = 128; }, true},
        FieldCase{"129 channels", [](ADC_PARS_QARN &p) { p.ChannelsQuantity = 129; }, false},
        FieldCase{"channel 7 range 3", [](ADC_PARS_QARN &p) { p.ControlTable[0] = 7 + 192; }, true},
        FieldCase{"channel 8", [](ADC_PARS_QARN &p) { p.ControlTable[0] = 8; }, false},
        FieldCase{"high bits", [](ADC_PARS_QARN &p) { p.ControlTable[0] = 0x100; }, false},
        FieldCase{"bad entry beyond n is kept",
                  [](ADC_PARS_QARN &p) { p.ControlTable[1] = 0xFFFF; }, true},
        FieldCase{"bad second entry",
                  [](ADC_PARS_QARN &p) { p.ChannelsQuantity = 2; p.ControlTable[1] = 9; }, false},
        FieldCase{"external clock", [](ADC_PARS_QARN &p) { p.ClkSource = 1; }, false},
        FieldCase{"clock output", [](ADC_PARS_QARN &p) { p.EnableClkOutput = 1; }, true},
        FieldCase{"clock output 2", [](ADC_PARS_QARN &p) { p.EnableClkOutput = 2; }, false},
        FieldCase{"input mode 2", [](ADC_PARS_QARN &p) { p.InputMode = 2; }, false},
        FieldCase{"input mode 4", [](ADC_PARS_QARN &p) { p.InputMode = 4; }, false},
        FieldCase{"digital mode 1",
                  [](ADC_PARS_QARN &p) { p.InputMode = 1; p.SynchroAdChannel = 1; p.SynchroAdPorog = 0xFF; }, true},
        FieldCase{"digital mode 2", [](ADC_PARS_QARN &p) { p.InputMode = 1; p.SynchroAdChannel = 2; }, false},
        FieldCase{"analogue, channel 1 range 2",
                  [](ADC_PARS_QARN &p) { p.InputMode = 3; p.SynchroAdChannel = 129; p.SynchroAdType = 1; p.SynchroAdMode = 1; }, true},
        FieldCase{"analogue type 2", [](ADC_PARS_QARN &p) { p.InputMode = 3; p.SynchroAdType = 2; }, false},
        FieldCase{"analogue mode 2", [](ADC_PARS_QARN &p) { p.InputMode = 3; p.SynchroAdMode = 2; }, false},
        FieldCase{"analogue channel 8", [](ADC_PARS_QARN &p) { p.InputMode = 3; p.SynchroAdChannel = 8; }, false},
        FieldCase{"analogue fields unused without a condition",
                  [](ADC_PARS_QARN &p) { p.SynchroAdType = 9; p.SynchroAdChannel = 0xFFFF; }, true},
        FieldCase{"rate 0", [](ADC_PARS_QARN &p) { p.AdcRate = 0; }, false},
        FieldCase{"rate negative", [](ADC_PARS_QARN &p) { p.AdcRate = -120; }, false},
        FieldCase{"rate NaN", [](ADC_PARS_QARN &p) { p.AdcRate = kNan; }, false},
        FieldCase{"rate infinite", [](ADC_PARS_QARN &p) { p.AdcRate = kInf; }, false},
        FieldCase{"delay NaN", [](ADC_PARS_QARN &p) { p.InterKadrDelay = kNan; }, false},
        FieldCase{"delay infinite", [](ADC_PARS_QARN &p) { p.InterKadrDelay = -kInf; }, false}));

// Uses the request of the 10-period delay row, now read back as integers: 24000 / 100 gives
// divider 240, and 0.1 ms at 100 kHz gives 10 periods.
TEST(AdcParsTest, GridFollowsTheAdjustedBlock) {
    ADC_PARS_QARN asked = PowerOnPars(), got{};
    asked.ChannelsQuantity = 3;
    asked.AdcRate = 100.0;
    asked.InterKadrDelay = 0.1;
    ASSERT_TRUE(AdjustAdcPars(asked, got, nullptr));
    // Takes the adjusted block and not the request, since only there are the rate and delay on
    // whole clock steps.
    const FrameGrid grid = GridOf(got);
    EXPECT_EQ(grid.entries, 3u);
    EXPECT_EQ(grid.divider, 240u);
    EXPECT_EQ(grid.delayPeriods, 10u);
    // The delay is added once per frame, after its three conversions: (3 + 10) * 240 = 3120 ticks.
    EXPECT_EQ(grid.FrameTicks(), 13 * 240);
}

}  // namespace
}  // namespace emu
