// The configuration sequence: read, fill, read back what the module makes of it.
// Expected figures follow the module's documented clock: a 24 MHz clock divided by a
// whole number from 60 to 65535, delays in whole ADC periods (at most 65535 of them).
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/support/fake_module.h"
#include "tests/wrapper/wrapper_fixture.h"

namespace wrappertest {
namespace {

// The first three fields are asked for, the last three are what the module should report. Rates
// are in kHz and delays in milliseconds, so the reciprocal of a rate can be added to a delay.
struct RateCase {
    double rate;
    int channels;
    double delay;
    double adcRate;
    double delayBack;
    double kadrRate;
};

// GoogleTest finds this overload through the argument's namespace and uses it to describe the case
// when a test fails.
void PrintTo(const RateCase &c, std::ostream *os) {
    *os << c.rate << " kHz, " << c.channels << " channels, delay " << c.delay;
}

class RateTest : public ModuleTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateTest, ModuleRoundsAndDerivesTheFrameRate) {
    Start();
    const RateCase &c = GetParam();
    std::vector<WORD> table;
    // Channel in the low bits, range times 64 above it: k = 5 gives 5 + 64 = 69, and k = 127 gives
    // 7 + 192 = 199. Every entry stays below 256, so none is refused for its high byte.
    for (int k = 0; k < c.channels; ++k) table.push_back(WORD(k % 8 + 64 * (k % 4)));
    ADC_PARS_QARN back{};
    ASSERT_TRUE(Configure(module, table, c.rate, c.delay, &back));
    EXPECT_EQ(back.ChannelsQuantity, c.channels);
    for (int k = 0; k < c.channels; ++k) EXPECT_EQ(back.ControlTable[k], table[k]);
    EXPECT_NEAR(back.AdcRate, c.adcRate, 1e-9 * c.adcRate);
    // The fixed 1e-9 is needed where the expected delay is 0, since a purely relative tolerance
    // would then be 0 too.
    EXPECT_NEAR(back.InterKadrDelay, c.delayBack, 1e-9 + 1e-9 * c.delayBack);
    EXPECT_NEAR(back.KadrRate, c.kadrRate, 1e-9 * c.kadrRate);
}

// A frame lasts one ADC period per channel plus the delay. Four channels and 13 periods of delay
// make 17 periods, so 120 kHz gives 120 / 17 kHz. In the 400 kHz case, 200 ms would be 80000
// periods; the limit of 65535 leaves 163.8375 ms.
INSTANTIATE_TEST_SUITE_P(
    Rates, RateTest,
    ::testing::Values(
        RateCase{120, 1, 0, 120, 0, 120},                       // divider 200
        RateCase{100, 2, 0, 100, 0, 50},                        // divider 240
        RateCase{7, 1, 0, 24000.0 / 3429, 0, 24000.0 / 3429},   // 3428.57 -> 3429
        RateCase{500, 8, 0, 400, 0, 50},                        // divider clamped to 60
        RateCase{0.3, 1, 0, 24000.0 / 65535, 0, 24000.0 / 65535},  // clamped to 65535
        RateCase{120, 2, 0.1, 120, 0.1, 1 / (2 / 120.0 + 0.1)},      // 12 periods
        RateCase{120, 4, 0.105, 120, 13 / 120.0, 120.0 / 17},        // 12.6 -> 13 periods
        RateCase{100, 3, -1, 100, 0, 100.0 / 3},                     // negative delay is 0
        RateCase{400, 1, 200, 400, 65535 / 400.0, 1 / (1 / 400.0 + 65535 / 400.0)},
        RateCase{200, 128, 0, 200, 0, 200.0 / 128}));                // the whole table

// Each spoil function breaks one field of a block that was good, so a refusal can be put down to
// that field alone.
struct RefusedCase {
    const char *what;
    void (*spoil)(ADC_PARS_QARN &);
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.what; }

class RefusedBlockTest : public ModuleTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedBlockTest, BlockInForceStays) {
    Start();
    ADC_PARS_QARN before{};
    // A known block goes in force first: channel 2 in range 0 and channel 5 in range 1, two
    // channels at 100 kHz, hence the frame rate of 50 kHz checked below.
    ASSERT_TRUE(Configure(module, {2, 64 + 5}, 100, 0, &before));

    // Starts from the block as the module reported it, so everything except the spoiled field has
    // already been accepted.
    ADC_PARS_QARN bad = before;
    GetParam().spoil(bad);
    EXPECT_EQ(WQarnFILL_ADC_PARS(module, &bad), 0) << GetParam().what;

    ADC_PARS_QARN after{};
    // Asks the module again, because the return value of the fill alone would not show a block
    // that was partly taken over before the refusal.
    ASSERT_NE(WQarnGET_CUR_ADC_PARS(module, &after), 0);
    EXPECT_EQ(after.ChannelsQuantity, 2);
    EXPECT_EQ(after.ControlTable[0], 2);
    EXPECT_EQ(after.ControlTable[1], 64 + 5);
    EXPECT_EQ(after.AdcRate, 100);
    EXPECT_EQ(after.KadrRate, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RefusedBlockTest,
    ::testing::Values(
        RefusedCase{"no channel", [](ADC_PARS_QARN &p) { p.ChannelsQuantity = 0; }},
        RefusedCase{"more entries than the table", [](ADC_PARS_QARN &p) { p.ChannelsQuantity = 129; }},
        RefusedCase{"channel 8", [](ADC_PARS_QARN &p) { p.ControlTable[1] = 8; }},
        RefusedCase{"high byte set", [](ADC_PARS_QARN &p) { p.ControlTable[0] = 0x0100; }},
        RefusedCase{"external clock", [](ADC_PARS_QARN &p) { p.ClkSource = 1; }},
        RefusedCase{"input mode 2", [](ADC_PARS_QARN &p) { p.InputMode = 2; }},
        RefusedCase{"zero rate", [](ADC_PARS_QARN &p) { p.AdcRate = 0; }},
        RefusedCase{"rate not a number",
                    [](ADC_PARS_QARN &p) { p.AdcRate = std::numeric_limits<double>::quiet_NaN(); }},
        RefusedCase{"infinite delay",
                    [](ADC_PARS_QARN &p) { p.InterKadrDelay = std::numeric_limits<double>::infinity(); }}));

using ConfigTest = ModuleTest;

// The module turns 7 kHz into 24000 / 3429, about 6.9991 kHz. That figure is to be had by reading
// the block again; the one passed to the fill keeps the rate that was asked for.
TEST_F(ConfigTest, FillLeavesTheCallersBlockAlone) {
    Start();
    ADC_PARS_QARN pars{};
    ASSERT_NE(WQarnGET_CUR_ADC_PARS(module, &pars), 0);
    pars.AdcRate = 7;  // the module will round it
    const ADC_PARS_QARN asked = pars;
    ASSERT_NE(WQarnFILL_ADC_PARS(module, &pars), 0);
    EXPECT_EQ(std::memcmp(&pars, &asked, sizeof pars), 0);
}

TEST_F(ConfigTest, FailedReadLeavesTheCallersBlockAlone) {
    Start({"--fault", "short:get-pars"});
    ADC_PARS_QARN pars{};
    // A marker that the failed call must leave in place; a partly copied answer would overwrite
    // it.
    pars.AdcRate = 12.5;
    EXPECT_EQ(WQarnGET_CUR_ADC_PARS(module, &pars), 0);
    EXPECT_EQ(pars.AdcRate, 12.5);
}

// A module whose block in force claims rates no converter has: the program would size
// its waits from them.
struct AbsurdCase {
    const char *what;
    void (*spoil)(ADC_PARS_QARN &);
};

void PrintTo(const AbsurdCase &c, std::ostream *os) {
    *os << c.what;
}

// Not built on ModuleTest, because a FakeModule takes the place of the emulator here.
class AbsurdRatesTest : public ::testing::TestWithParam<AbsurdCase> {};

TEST_P(AbsurdRatesTest, AreRefusedAndTheCallersBlockStays) {
    // Declared before the fake, whose answer holds a reference to it: the fake is destroyed first,
    // so its thread cannot outlive the block.
    ADC_PARS_QARN inForce{};
    inForce.ChannelsQuantity = 1;
    inForce.AdcRate = 120.0;
    inForce.KadrRate = 120.0;
    // Until this call the block is consistent: one channel at 120 kHz gives 120 frames per
    // millisecond.
    GetParam().spoil(inForce);
    testsupport::FakeModule fake([&](const testsupport::FakeRequest &r) {
        return testsupport::SoundModuleAnswer(r, inForce);
    });
    ASSERT_TRUE(fake.ready());
    QarnModuleInterface *module = WQarnCreateInstance();
    // The fake has to exist by now, since the device directory points to it only during its
    // lifetime.
    ASSERT_NE(WQarnOpenOrvDevice(module, 0), 0);
    ADC_PARS_QARN pars{};
    pars.AdcRate = 12.5;
    EXPECT_EQ(WQarnGET_CUR_ADC_PARS(module, &pars), 0);
    // Checked straight after the failed call, before another library call can set a different
    // error.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(pars.AdcRate, 12.5);
    // The module still answers what it can: it is its block that is refused.
    char name[32] = {};
    EXPECT_NE(WQarnGetModuleName(module, name), 0);
    WQarnReleaseOrvDevice(module);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, AbsurdRatesTest,
    ::testing::Values(AbsurdCase{"frame rate 1e-12 kHz",
                                 [](ADC_PARS_QARN &p) { p.KadrRate = 1e-12; }},
                      AbsurdCase{"conversion rate 1e-12 kHz",
                                 [](ADC_PARS_QARN &p) { p.AdcRate = p.KadrRate = 1e-12; }},
                      AbsurdCase{"no entries", [](ADC_PARS_QARN &p) { p.ChannelsQuantity = 0; }},
                      AbsurdCase{"frame rate not a number",
                                 [](ADC_PARS_QARN &p) {
                                     p.KadrRate = std::numeric_limits<double>::quiet_NaN();
                                 }}),
    [](const auto &test) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "frame rate
        // 1e-12 kHz" becomes "frame_rate_1e_12_kHz". The results must also differ from case to
        // case.
        std::string name = test.param.what;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace wrappertest
