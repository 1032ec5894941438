// StdDev, ACDCEstimator and MaxMin1D on records with known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/analysis/analysis.h"

namespace {

// Runs StdDev, ACDCEstimator and MaxMin1D on small records whose results can be worked out by
// hand. One table serves the first two functions, since the AC part must equal the deviation and
// the DC part the mean. A second table gives only the positions of the extremes; the expected
// values are read from the record at those positions. Refused arguments are tested last, where
// outputs are set to nonzero values before a call to show that it clears them.
struct StatsCase {
    const char *name;
    std::vector<double> x;
    double mean;
    double deviation;  // about the mean, divided by n
};

void PrintTo(const StatsCase &c, std::ostream *os) {
    *os << c.name;
}

class KnownStatistics : public ::testing::TestWithParam<StatsCase> {};

TEST_P(KnownStatistics, StdDevAndAcDcAgree) {
    const StatsCase &c = GetParam();
    const int n = static_cast<int>(c.x.size());
    // A deviation is never negative, so a dev or ac left at -1 can't pass for a result.
    double mean = -1.0, dev = -1.0, ac = -1.0, dc = -1.0;
    ASSERT_EQ(StdDev(c.x.data(), n, &mean, &dev), ANALYSIS_OK);
    // The output order differs between the two functions: StdDev takes the mean first,
    // ACDCEstimator takes ac before dc.
    ASSERT_EQ(ACDCEstimator(c.x.data(), n, &ac, &dc), ANALYSIS_OK);
    // The tolerance grows with the mean: 1e-9 for a mean of 0, 6e-9 for a mean of 5. The deviation
    // gets a fixed 1e-9, which is what makes far_from_zero a strict case.
    EXPECT_NEAR(mean, c.mean, 1e-9 * (1.0 + std::fabs(c.mean)));
    EXPECT_NEAR(dev, c.deviation, 1e-9);
    EXPECT_NEAR(dc, c.mean, 1e-9 * (1.0 + std::fabs(c.mean)));
    EXPECT_NEAR(ac, c.deviation, 1e-9);
}

// In textbook the sum is 40 over 8 values, so the mean is 5; the squared differences add up to 32,
// 32 / 8 is 4, and the deviation is 2. In far_from_zero the squares are near 1e18, where
// neighbouring doubles lie 128 apart, while the differences from the mean are only -1, 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Records, KnownStatistics,
    ::testing::Values(
        StatsCase{"textbook", {2, 4, 4, 4, 5, 5, 7, 9}, 5.0, 2.0},
        StatsCase{"single", {-7.5}, -7.5, 0.0}, StatsCase{"constant", {3, 3, 3, 3}, 3.0, 0.0},
        StatsCase{"square_wave", {100, -100, 100, -100}, 0.0, 100.0},
        // One pass over sums of squares would lose these digits.
        StatsCase{"far_from_zero", {1e9 + 1, 1e9 + 2, 1e9 + 3}, 1e9 + 2, std::sqrt(2.0 / 3.0)}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Both extremes occur twice, 9 at positions 1 and 3 and -1 at 2 and 4, so a search that also
// accepts equal values would report 3 and 4.
TEST(MaxMin1D, ReportsTheFirstOccurrenceOfEachExtreme) {
    const double x[] = {3.0, 9.0, -1.0, 9.0, -1.0};
    double max = 0, min = 0;
    int maxAt = -1, minAt = -1;
    ASSERT_EQ(MaxMin1D(x, 5, &max, &maxAt, &min, &minAt), ANALYSIS_OK);
    EXPECT_EQ(max, 9.0);
    EXPECT_EQ(maxAt, 1);
    EXPECT_EQ(min, -1.0);
    EXPECT_EQ(minAt, 2);
}

struct ExtremesCase {
    const char *name;
    std::vector<double> x;
    int maxAt;
    int minAt;
};

void PrintTo(const ExtremesCase &c, std::ostream *os) {
    *os << c.name;
}

class Extremes : public ::testing::TestWithParam<ExtremesCase> {};

// As one search in ascending order that takes only a strictly larger or smaller value.
TEST_P(Extremes, AreTheFirstOccurrences) {
    const ExtremesCase &c = GetParam();
    double max = 7.0, min = 7.0;
    int maxAt = -1, minAt = -1;
    ASSERT_EQ(MaxMin1D(c.x.data(), static_cast<int>(c.x.size()), &max, &maxAt, &min, &minAt),
              ANALYSIS_OK);
    EXPECT_EQ(maxAt, c.maxAt);
    EXPECT_EQ(minAt, c.minAt);
    // Taking the expected values from the record ties each reported value to its reported
    // position.
    const double wantMax = c.x[c.maxAt], wantMin = c.x[c.minAt];
    // NaN is unequal to itself and needs its own test; the sign is compared separately because
    // -0.0 == 0.0 holds.
    EXPECT_TRUE(std::isnan(wantMax) ? std::isnan(max)
                                    : max == wantMax && std::signbit(max) == std::signbit(wantMax));
    EXPECT_TRUE(std::isnan(wantMin) ? std::isnan(min)
                                    : min == wantMin && std::signbit(min) == std::signbit(wantMin));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A leading NaN stays for both extremes, since comparing against it is never true; a later NaN is
// likewise never larger or smaller, leaving 5 at 2 and -2 at 4. For the mixed zeros the maximum
// must be the -0.0 at position 0, with its sign kept.
INSTANTIATE_TEST_SUITE_P(
    Records, Extremes,
    ::testing::Values(
        ExtremesCase{"two", {1.0, 2.0}, 1, 0},
        ExtremesCase{"extremes_at_the_end_of_an_odd_count", {0, 1, 2, 3, 4, 5, 9, -9}, 6, 7},
        ExtremesCase{"ties_go_to_the_first", {5, 1, 7, 7, 1, 7, 1, 0.5, 0.5}, 2, 7},
        ExtremesCase{"nan_first_stays", {kNaN, 1.0, -1.0, 3.0}, 0, 0},
        ExtremesCase{"later_nan_is_passed_over", {1.0, kNaN, 5.0, kNaN, -2.0}, 2, 4},
        ExtremesCase{"zeros_of_either_sign_are_equal", {-0.0, -1.0, 0.0, -2.0, 0.0}, 0, 3},
        ExtremesCase{"constant", {4, 4, 4, 4, 4, 4, 4}, 0, 0}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(MaxMin1D, SingleValueIsBoth) {
    const double x[] = {-4.0};
    double max = 0, min = 0;
    int maxAt = -1, minAt = -1;
    ASSERT_EQ(MaxMin1D(x, 1, &max, &maxAt, &min, &minAt), ANALYSIS_OK);
    EXPECT_EQ(max, -4.0);
    EXPECT_EQ(min, -4.0);
    EXPECT_EQ(maxAt, 0);
    EXPECT_EQ(minAt, 0);
}

TEST(Statistics, BadArgumentsGiveErrorsAndZeroOutputs) {
    const double x[] = {1.0, 2.0};
    double a = 9.0, b = 9.0;
    EXPECT_EQ(StdDev(x, 0, &a, &b), ANALYSIS_BAD_COUNT);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    // Both are raised again before the next call; otherwise zeros left by the previous one would
    // pass the checks.
    a = b = 9.0;
    EXPECT_EQ(StdDev(nullptr, 2, &a, &b), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    a = 9.0;
    EXPECT_EQ(StdDev(x, 2, &a, nullptr), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(a, 0.0);

    a = b = 9.0;
    // A negative count gives the same error as a count of zero.
    EXPECT_EQ(ACDCEstimator(x, -1, &a, &b), ANALYSIS_BAD_COUNT);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    b = 9.0;
    EXPECT_EQ(ACDCEstimator(x, 2, nullptr, &b), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(b, 0.0);

    double max = 9.0, min = 9.0;
    int maxAt = 9, minAt = 9;
    EXPECT_EQ(MaxMin1D(x, 0, &max, &maxAt, &min, &minAt), ANALYSIS_BAD_COUNT);
    EXPECT_EQ(max, 0.0);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(maxAt, 0);
    EXPECT_EQ(minAt, 0);
    max = 9.0;
    // With one output pointer null the call is refused, yet the outputs that do exist are still
    // cleared.
    EXPECT_EQ(MaxMin1D(x, 2, &max, &maxAt, &min, nullptr), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(max, 0.0);
}

}  // namespace
