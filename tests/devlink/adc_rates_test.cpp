// Which rates a parameter block read back from the module may claim.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "devlink/adc_rates.h"

namespace {

struct RatesCase {
    const char *name;
    unsigned entries;
    double adcRate, kadrRate, delay;
    bool possible;
};

void PrintTo(const RatesCase &c, std::ostream *os) {
    *os << c.name;
}

// Comparisons with NaN are false, so a check that merely looks for values beyond a limit would let
// it pass. Hence its own row below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The slowest frame: one entry at the slowest clock division, the longest delay.
const double kSlowestAdc = 24000.0 / 65535;

// A frame rate may not exceed the conversion rate divided by the entries: 400 over 8 gives 50,
// while 120 with 2 entries is refused because 60 is the most. In SlowestFrame a conversion lasts
// 65535 / 24000 = 2.73 and the delay is 65535 such periods, so a frame takes 65536 of them, which
// is the divisor in its frame rate.
const RatesCase kCases[] = {
    {"PowerOn", 1, 120.0, 120.0, 0.0, true},
    {"FastestOnEightEntries", 8, 400.0, 50.0, 0.0, true},
    {"SlowestFrame", 1, kSlowestAdc, kSlowestAdc / 65536, 65535.0 * 65535 / 24000, true},
    {"FullTable", 128, 400.0, 400.0 / 128, 0.0, true},
    {"FrameRateOfAMillionthOfAMillionth", 1, 120.0, 1e-12, 0.0, false},
    {"ConversionRateOfAMillionthOfAMillionth", 1, 1e-12, 1e-12, 0.0, false},
    {"ConversionFasterThanTheClockDivides", 1, 480.0, 480.0, 0.0, false},
    {"FramesFasterThanTheirEntries", 2, 120.0, 120.0, 0.0, false},
    {"NotANumber", 1, kNaN, 120.0, 0.0, false},
    {"InfiniteFrameRate", 1, 120.0, kInf, 0.0, false},
    {"NoEntries", 0, 120.0, 120.0, 0.0, false},
    {"MoreEntriesThanTheTable", 129, 120.0, 120.0 / 129, 0.0, false},
    {"NegativeDelay", 1, 120.0, 120.0, -1.0, false},
    {"DelayBeyondWhatTheClockCounts", 1, 120.0, 120.0 / 2, 1e9, false},
};

class ConverterRates : public ::testing::TestWithParam<RatesCase> {};

TEST_P(ConverterRates, OnlyWhatTheClockCanMakeIsPossible) {
    const RatesCase &c = GetParam();
    // Zeroed first, so the fields not set from the case are 0 in every row.
    ADC_PARS_QARN pars{};
    pars.ChannelsQuantity = static_cast<std::uint16_t>(c.entries);
    pars.AdcRate = c.adcRate;
    pars.KadrRate = c.kadrRate;
    pars.InterKadrDelay = c.delay;
    std::string why;
    EXPECT_EQ(qarn::devlink::RatesTheConverterCanHave(pars, &why), c.possible);
    // The reason must be filled on refusal and left untouched on acceptance.
    EXPECT_EQ(why.empty(), c.possible) << why;
}

// The case name becomes part of the test name, so it must be unique and hold nothing but letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Wire, ConverterRates, ::testing::ValuesIn(kCases),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
