// Period search: crossings of made-up records, the interpolator's worked examples and
// the guards for records and arguments it cannot measure.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "analysis/period.h"

namespace {

struct TurnCase {
    const char *name;
    std::vector<int> data;
    int count;
    double mean;
    double tolerance;
};

void PrintTo(const TurnCase &c, std::ostream *os) {
    *os << c.name;
}

std::vector<int> Alternating(int n, int amplitude) {
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i) v[i] = i % 2 == 0 ? amplitude : -amplitude;
    return v;
}

std::vector<int> Sine(int n, double period, double phase) {
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<int>(
            std::lround(1000.0 * std::sin(2.0 * std::numbers::pi * (i + phase) / period)));
    return v;
}

std::vector<int> Step(int n, int at) {
    std::vector<int> v(n, -5);
    for (int i = at; i < n; ++i) v[i] = 5;
    return v;
}

class CalcOneTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(CalcOneTurn, MeasuresTheMeanInterval) {
    const TurnCase &c = GetParam();
    double mean = -1.0, second = -1.0;
    EXPECT_EQ(calc_one_turn(c.data.data(), static_cast<int>(c.data.size()), &mean, &second),
              c.count);
    EXPECT_NEAR(mean, c.mean, c.tolerance);
    EXPECT_EQ(second, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CalcOneTurn,
    ::testing::Values(
        // Candidates are samples 3..16: 14 crossings, 13 intervals.
        TurnCase{"alternating", Alternating(20, 10), 13, 1.0, 1e-12},
        // Products of these would overflow 32 bits.
        TurnCase{"alternating_large", Alternating(20, 2000000000), 13, 1.0, 1e-12},
        // Zeros every 20 samples, at 20, 40, ... 380.
        TurnCase{"sine_period_40", Sine(400, 40.0, 0.0), 18, 20.0, 1e-12},
        TurnCase{"sine_between_samples", Sine(400, 40.0, 0.3), 18, 20.0, 2e-3},
        TurnCase{"single_crossing", Step(20, 10), 0, 0.0, 0.0},
        TurnCase{"no_crossing", std::vector<int>(20, 7), 0, 0.0, 0.0},
        // A zero sample counts even without a change of sign.
        TurnCase{"touching_zero", {5, 5, 5, 5, 0, 5, 5, 0, 5, 5, 5}, 1, 3.0, 1e-12},
        // Only samples 3 .. n-4 are examined; 7 samples leave just sample 3.
        TurnCase{"shortest", {1, -1, 1, 0, 1, -1, 1}, 0, 0.0, 0.0},
        TurnCase{"too_short", {1, -1, 1, -1, 1, -1}, 0, 0.0, 0.0}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(CalcOneTurnGuards, NullRecordOrOutputs) {
    double mean = -1.0, second = -1.0;
    EXPECT_EQ(calc_one_turn(nullptr, 100, &mean, &second), 0);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(second, 0.0);
    const std::vector<int> v = Alternating(20, 10);
    EXPECT_EQ(calc_one_turn(v.data(), 20, nullptr, nullptr), 13);
    EXPECT_EQ(calc_one_turn(v.data(), -3, &mean, &second), 0);
}

struct ZeroCase {
    const char *name;
    double y[4];
    double t;
};

void PrintTo(const ZeroCase &c, std::ostream *os) {
    *os << c.name;
}

class ZeroSearch : public ::testing::TestWithParam<ZeroCase> {};

TEST_P(ZeroSearch, StopsAtTheWorkedPosition) {
    EXPECT_EQ(zero_search(GetParam().y), GetParam().t);
}

INSTANTIATE_TEST_SUITE_P(Examples, ZeroSearch,
                         ::testing::Values(
                             // The cubic is zero at the first midpoint.
                             ZeroCase{"symmetric", {-1, -1, 1, 1}, 1.5},
                             // Eleven halvings, |P| about 0.0009 there.
                             ZeroCase{"skewed", {-30, -10, 20, 40}, 1.33740234375},
                             ZeroCase{"falling", {10, -10, 10, -10}, 1.5}),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Without a sign change in the bracket the halving would go on for ever.
TEST(ZeroSearchGuards, EndsWithoutASignChange) {
    const double flat[4] = {1, 1, 1, 1};
    const double t = zero_search(flat);
    EXPECT_GE(t, 1.0);
    EXPECT_LE(t, 2.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double broken[4] = {nan, nan, nan, nan};
    const double u = zero_search(broken);
    EXPECT_GE(u, 1.0);
    EXPECT_LE(u, 2.0);
}

TEST(CalculateFreq, DividesTheClock) {
    EXPECT_EQ(CalculateFreq(4, 1000), 6000.0);
    EXPECT_EQ(CalculateFreq(1, 1), 24000000.0);
    EXPECT_EQ(CalculateFreq(0, 1000), 0.0);
    EXPECT_EQ(CalculateFreq(4, 0), 0.0);
    EXPECT_EQ(CalculateFreq(0, 0), 0.0);
}

}  // namespace
