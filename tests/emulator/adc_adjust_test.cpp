// The parameter block as the module checks and rounds it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "emulator/adc_adjust.h"

namespace qarn::emu {
namespace {

// Feeds parameter blocks to AdjustAdcPars and checks the verdict, the rounded values it writes and
// the frame grid that GridOf takes from them. The tests start from PowerOnPars and change a few
// fields, so a case differs from an accepted block only in what it names. One table holds requests
// that are accepted and rounded; the other holds field values around the limits, each with its
// expected verdict. The cases share no changing state and can run in any order.
TEST(AdcParsTest, PowerOnBlock) {
    const ADC_PARS_QARN p = PowerOnPars();
    EXPECT_EQ(p.ChannelsQuantity, 1);
    EXPECT_EQ(p.ControlTable[0], 0);
    EXPECT_EQ(p.InputMode, 0);
    EXPECT_EQ(p.AdcRate, 120.0);
    EXPECT_EQ(p.InterKadrDelay, 0.0);
    EXPECT_EQ(p.KadrRate, 120.0);
}

// Rates are in kHz and delays in ms, so their product is directly a number of conversions: 100 kHz
// * 0.104 ms = 10.4.
struct RateCase {
    double askedKhz;
    double askedDelayMs;
    std::uint16_t channels;
    double adcRate;  // 24000 / divider
    double delayMs;  // whole conversions
    double kadrRate;
};

class RateTest : public ::testing::TestWithParam<RateCase> {};

// The asked KadrRate stays at the power-on 120 in each row, so a result of 40 for three channels
// shows that the field is computed from the other values and not copied from the request.
TEST_P(RateTest, RoundsToTheClockAndDerivesTheFrameRate) {
    const RateCase &c = GetParam();
    // The output starts zeroed, so the values compared below can only come from the call.
    ADC_PARS_QARN asked = PowerOnPars(), got{};
    asked.ChannelsQuantity = c.channels;
    asked.AdcRate = c.askedKhz;
    asked.InterKadrDelay = c.askedDelayMs;
    std::string why;
    ASSERT_TRUE(AdjustAdcPars(asked, got, &why)) << why;
    EXPECT_DOUBLE_EQ(got.AdcRate, c.adcRate);
    // An absolute tolerance also works for the rows whose expected delay is 0.
    EXPECT_NEAR(got.InterKadrDelay, c.delayMs, 1e-12);
    EXPECT_DOUBLE_EQ(got.KadrRate, c.kadrRate);
    // KadrRate = 1 / (n / AdcRate + InterKadrDelay).
    EXPECT_NEAR(got.KadrRate, 1.0 / (c.channels / got.AdcRate + got.InterKadrDelay),
                1e-9 * got.KadrRate);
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

// Builds a change that stores one value in the field named by a member pointer. The value has its
// own type parameter, so a plain int literal can be given for a 16-bit field or for a double such
// as AdcRate.
template <typename T, typename V>
Change Set(T ADC_PARS_QARN::*field, V value) {
    // Captures by value, because the returned function runs in the test body, long after the
    // arguments of Set are gone.
    return [=](ADC_PARS_QARN &p) { p.*field = static_cast<T>(value); };
}
// Covers single words of ControlTable, which a member pointer to the whole array cannot select.
// The index is not checked, so k must lie inside the table.
Change Entry(std::size_t k, std::uint16_t word) {
    return [=](ADC_PARS_QARN &p) { p.ControlTable[k] = word; };
}
// Joins changes into one and applies them in list order, so a later change to the same field wins.
// An empty list leaves the block as it was, which gives the power-on row.
Change All(std::vector<Change> changes) {
    return [=](ADC_PARS_QARN &p) {
        for (const Change &c : changes) c(p);
    };
}

// The text is printed when the verdict differs, since the change itself is a function and says
// nothing in a failure message.
struct FieldCase {
    const char *what;
    Change change;
    bool ok;
};

class ValidationTest : public ::testing::TestWithParam<FieldCase> {};

// A refusal must also give a reason and leave the output block alone. Accepted rows stop after the
// verdict; RateTest looks at the values written.
TEST_P(ValidationTest, AcceptsOrRefusesAndLeavesTheBlockInForceOnRefusal) {
    ADC_PARS_QARN asked = PowerOnPars();
    GetParam().change(asked);
    ADC_PARS_QARN inForce = PowerOnPars();
    // Entry 5 differs from the asked block, so copying the request to the output before the checks
    // are finished would wipe the marker.
    inForce.ControlTable[5] = 0x1234;  // a marker that a refusal must leave alone
    std::string why;
    EXPECT_EQ(AdjustAdcPars(asked, inForce, &why), GetParam().ok) << GetParam().what;
    if (GetParam().ok) return;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(inForce.ControlTable[5], 0x1234);
}

// NaN compares false with any number, so a test such as rate <= 0 does not catch it and it needs a
// check of its own.
const double kNan = std::numeric_limits<double>::quiet_NaN();
// 24000 / infinity is 0, which a plain clamp would turn into divider 60 and a valid 400 kHz. The
// row must be refused instead.
const double kInf = std::numeric_limits<double>::infinity();
using P = ADC_PARS_QARN;

// A control word holds the channel, 0 to 7, in its low bits and the range times 64 above it: 7 +
// 192 is channel 7 on range 3, and 129 is channel 1 on range 2. Only the first ChannelsQuantity
// entries are checked, and the condition fields only when InputMode asks for a condition. A finite
// negative delay is rounded to none in the rate table, but an infinite one is refused here.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidationTest,
    ::testing::Values(
        FieldCase{"power-on", All({}), true},
        FieldCase{"0 channels", Set(&P::ChannelsQuantity, 0), false},
        FieldCase{"128 channels", Set(&P::ChannelsQuantity, 128), true},
        FieldCase{"129 channels", Set(&P::ChannelsQuantity, 129), false},
        FieldCase{"channel 7 range 3", Entry(0, 7 + 192), true},
        FieldCase{"channel 8", Entry(0, 8), false}, FieldCase{"high bits", Entry(0, 0x100), false},
        FieldCase{"bad entry beyond n is kept", Entry(1, 0xFFFF), true},
        FieldCase{"bad second entry", All({Set(&P::ChannelsQuantity, 2), Entry(1, 9)}), false},
        FieldCase{"external clock", Set(&P::ClkSource, 1), false},
        FieldCase{"clock output", Set(&P::EnableClkOutput, 1), true},
        FieldCase{"clock output 2", Set(&P::EnableClkOutput, 2), false},
        FieldCase{"input mode 2", Set(&P::InputMode, 2), false},
        FieldCase{"input mode 4", Set(&P::InputMode, 4), false},
        FieldCase{"digital, lines low",
                  All({Set(&P::InputMode, 1), Set(&P::SynchroAdChannel, 1),
                       Set(&P::SynchroAdPorog, 0xFF)}),
                  true},
        FieldCase{"digital mode 2", All({Set(&P::InputMode, 1), Set(&P::SynchroAdChannel, 2)}),
                  false},
        FieldCase{"analogue crossing on channel 1 range 2",
                  All({Set(&P::InputMode, 3), Set(&P::SynchroAdChannel, 129),
                       Set(&P::SynchroAdType, 1), Set(&P::SynchroAdMode, 1)}),
                  true},
        FieldCase{"analogue type 2", All({Set(&P::InputMode, 3), Set(&P::SynchroAdType, 2)}),
                  false},
        FieldCase{"analogue mode 2", All({Set(&P::InputMode, 3), Set(&P::SynchroAdMode, 2)}),
                  false},
        FieldCase{"analogue channel 8", All({Set(&P::InputMode, 3), Set(&P::SynchroAdChannel, 8)}),
                  false},
        FieldCase{"condition fields unused without a condition",
                  All({Set(&P::SynchroAdType, 9), Set(&P::SynchroAdChannel, 0xFFFF)}), true},
        FieldCase{"rate 0", Set(&P::AdcRate, 0), false},
        FieldCase{"rate negative", Set(&P::AdcRate, -120), false},
        FieldCase{"rate NaN", Set(&P::AdcRate, kNan), false},
        FieldCase{"rate infinite", Set(&P::AdcRate, kInf), false},
        FieldCase{"delay NaN", Set(&P::InterKadrDelay, kNan), false},
        FieldCase{"delay infinite", Set(&P::InterKadrDelay, -kInf), false}));

TEST(AdcParsTest, GridFollowsTheAdjustedBlock) {
    ADC_PARS_QARN asked = PowerOnPars(), got{};
    asked.ChannelsQuantity = 3;
    asked.AdcRate = 100.0;
    asked.InterKadrDelay = 0.1;
    // The reason pointer may be null when the caller does not want the text.
    ASSERT_TRUE(AdjustAdcPars(asked, got, nullptr));
    const FrameGrid grid = GridOf(got);
    EXPECT_EQ(grid.entries, 3u);
    EXPECT_EQ(grid.divider, 240u);
    EXPECT_EQ(grid.delayPeriods, 10u);
    // Three conversions and ten periods of delay make 13 periods of 240 ticks, 3120 in all.
    EXPECT_EQ(grid.FrameTicks(), 13 * 240);
}

}  // namespace
}  // namespace qarn::emu
