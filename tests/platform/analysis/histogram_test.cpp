// Histogram: the boundary convention of analysis.h, values outside the range, rounding
// at computed edges, and refused arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/analysis/analysis.h"

namespace {

// Checks Histogram from three sides: hand-counted cases, random records recounted by a plain
// search, and refused arguments. The recounts use the edges that Histogram itself wrote to the
// axis, so counts and axis must agree with each other even where rounding moves an edge. Output
// arrays are filled beforehand with values that no correct result leaves where a missing write has
// to show. Random tests use fixed seeds, so a failing round can be repeated.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct HistCase {
    const char *name;
    std::vector<double> x;
    double base, top;
    std::vector<int> counts;  // one entry per interval
};

// GoogleTest picks this overload up by argument-dependent lookup, so a failure prints the case
// name instead of the raw bytes of the struct.
void PrintTo(const HistCase &c, std::ostream *os) {
    *os << c.name;
}

class HistogramCounts : public ::testing::TestWithParam<HistCase> {};

TEST_P(HistogramCounts, CountsEachValueInItsInterval) {
    const HistCase &c = GetParam();
    // The number of intervals comes from the expected counts, so a case changes its interval width
    // by listing more or fewer counts.
    const int intervals = static_cast<int>(c.counts.size());
    // A count can't be negative, so an entry Histogram skipped stays at -1 and fails the
    // comparison.
    std::vector<int> counts(intervals, -1);
    std::vector<double> axis(intervals, -1.0);
    ASSERT_EQ(Histogram(c.x.data(), static_cast<int>(c.x.size()), c.base, c.top, counts.data(),
                        axis.data(), intervals),
              ANALYSIS_OK);
    EXPECT_EQ(counts, c.counts);
    // The axis holds lower edges, one per interval, and top is not among them. For -2048 to 2047
    // in 10 intervals the width is 409.5, so axis[1] is -1638.5.
    const double width = (c.top - c.base) / intervals;
    for (int i = 0; i < intervals; ++i) EXPECT_DOUBLE_EQ(axis[i], c.base + i * width) << i;
}

// With base 96, top 106 and 10 intervals the width is 1: 100 lands in interval 4, and 98 opens
// interval 2 instead of closing interval 1. The value 106 would compute to interval 10 but belongs
// to the last one, 9. In full_code_range, -1638.5 is exactly the second lower edge and counts in
// interval 1, while -1638.6 stays in interval 0. The names become part of the test names, so they
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, HistogramCounts,
    ::testing::Values(
        HistCase{"four_codes", {100, 101, 102, 103}, 96, 106, {0, 0, 0, 0, 1, 1, 1, 1, 0, 0}},
        HistCase{"top_in_last", {106}, 96, 106, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        HistCase{"base_in_first", {96}, 96, 106, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        HistCase{
            "inner_edge_opens_next", {97, 98, 98.999}, 96, 106, {0, 1, 2, 0, 0, 0, 0, 0, 0, 0}},
        HistCase{"constant_on_an_edge", {7, 7, 7}, 2, 12, {0, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        HistCase{"outside_and_nan",
                 {95.999, 106.001, kNaN, kInf, -kInf, 101},
                 96,
                 106,
                 {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        HistCase{"full_code_range",
                 {-2048, -1638.5, -1638.6, 2047, 0},
                 -2048,
                 2047,
                 {2, 1, 0, 0, 0, 1, 0, 0, 0, 1}}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Inexact widths (0.1, 1/3, ...): every value in [base, top], edges and top included,
// is counted once, in the interval whose computed edges hold it.
TEST(Histogram, RoundingNeverDropsOrMisplacesAValue) {
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 200; ++round) {
        // Gives 1 to 30 intervals, since unit stays below 1; a single interval is a case of its
        // own, where base and top share it.
        const int intervals = 1 + static_cast<int>(unit(gen) * 30);
        const double base = (unit(gen) - 0.5) * 1e4;
        // The added 1e-3 keeps top above base even when the random part is 0; equal limits are
        // refused.
        const double top = base + 1e-3 + unit(gen) * 1e3;
        const double width = (top - base) / intervals;
        std::vector<double> x;
        // Runs one step past the last lower edge: base + intervals * width can round to just
        // below, at or just above top. That is why the values inside are counted below and not
        // taken to be all of x.
        for (int i = 0; i <= intervals; ++i) x.push_back(base + i * width);
        x.push_back(top);
        // The closest double below top, where a rounded quotient could reach the number of
        // intervals and index past the end.
        x.push_back(std::nextafter(top, base));
        for (int i = 0; i < 50; ++i) x.push_back(base + unit(gen) * (top - base));
        std::vector<int> counts(intervals);
        std::vector<double> axis(intervals);
        ASSERT_EQ(Histogram(x.data(), static_cast<int>(x.size()), base, top, counts.data(),
                            axis.data(), intervals),
                  ANALYSIS_OK);
        int total = 0;
        for (int c : counts) total += c;
        int inside = 0;
        for (double v : x) inside += (v >= base && v <= top) ? 1 : 0;
        ASSERT_EQ(total, inside) << "round " << round;
        // Recount by the edges the histogram reported.
        std::vector<int> want(intervals, 0);
        for (double v : x) {
            if (!(v >= base && v <= top)) continue;
            // Starts at the last interval and steps down while the value lies below the lower
            // edge. A value equal to an edge stops there, top stays in the last interval, and i >
            // 0 ends the search at the first.
            int i = intervals - 1;
            while (i > 0 && v < axis[i]) --i;
            ++want[i];
        }
        ASSERT_EQ(counts, want) << "round " << round;
    }
}

// Records of codes (whole numbers, as a display's histogram gets them) are tallied per
// number before they are placed: the counts are those of placing value by value, on
// spans below, at and above the longest tallied one, with stray values among them.
TEST(Histogram, CodesCountAsTheirValuesOneByOne) {
    std::mt19937 gen(77);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // With span 1.0 and up to 30 intervals most intervals hold no whole number at all; with 4095.0
    // an interval holds over a hundred.
    for (const double span : {1.0, 9.0, 409.5, 4095.0, 4096.0, 4100.0}) {
        for (int round = 0; round < 20; ++round) {
            const int intervals = 1 + static_cast<int>(unit(gen) * 30);
            // Odd rounds move base by one half, so the limits are tried both on whole numbers and
            // between them.
            const double base = std::floor((unit(gen) - 0.5) * 4096) + (round % 2) * 0.5;
            const double top = base + span;
            std::vector<double> x;
            // The whole numbers overshoot the range by up to about 3 on either side. With base 10
            // and span 9 they run from 7 to 21, of which 10 to 19 count.
            for (int i = 0; i < 5000; ++i)
                x.push_back(std::floor(base - 3 + unit(gen) * (span + 6)));
            // base is a multiple of one half, so base + 0.25 is never whole. floor(top) and
            // ceil(base) are the outermost whole numbers of the range, and -0.0 must count as 0
            // although its bits differ.
            x.insert(x.end(), {kNaN, base + 0.25, top, std::floor(top), std::ceil(base), -0.0});
            std::vector<int> counts(intervals);
            std::vector<double> axis(intervals);
            ASSERT_EQ(Histogram(x.data(), static_cast<int>(x.size()), base, top, counts.data(),
                                axis.data(), intervals),
                      ANALYSIS_OK);
            std::vector<int> want(intervals, 0);
            for (double v : x) {
                // Written as a negated inside test because NaN fails both comparisons and is
                // skipped here; testing v < base || v > top would let it through.
                if (!(v >= base && v <= top)) continue;
                int i = intervals - 1;
                while (i > 0 && v < axis[i]) --i;
                ++want[i];
            }
            ASSERT_EQ(counts, want) << "span " << span << " round " << round;
        }
    }
}

TEST(Histogram, BadArgumentsGiveErrorsAndZeroOutputs) {
    const double x[] = {1.0, 2.0};
    struct Bad {
        const double *x;
        int n;
        double base, top;
        int expected;
    };
    // The last case has finite limits, but their difference of 3.4e308 exceeds the largest double,
    // about 1.8e308, so the width would be infinite. Equal, reversed, NaN and infinite limits are
    // refused with the same code.
    const Bad cases[] = {
        {x, 0, 0, 10, ANALYSIS_BAD_COUNT},
        {nullptr, 2, 0, 10, ANALYSIS_BAD_ARGUMENT},
        {x, 2, 5, 5, ANALYSIS_BAD_ARGUMENT},
        {x, 2, 6, 5, ANALYSIS_BAD_ARGUMENT},
        {x, 2, kNaN, 5, ANALYSIS_BAD_ARGUMENT},
        {x, 2, 0, kInf, ANALYSIS_BAD_ARGUMENT},
        {x, 2, -1.7e308, 1.7e308, ANALYSIS_BAD_ARGUMENT},
    };
    for (const Bad &b : cases) {
        // Filled with 7 anew for each case, so the zeros checked below must come from the refused
        // call.
        int counts[3] = {7, 7, 7};
        double axis[3] = {7, 7, 7};
        EXPECT_EQ(Histogram(b.x, b.n, b.base, b.top, counts, axis, 3), b.expected)
            << b.n << " " << b.base << " " << b.top;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(counts[i], 0);
            EXPECT_EQ(axis[i], 0.0);
        }
    }
    int counts[1] = {7};
    double axis[1] = {7};
    EXPECT_EQ(Histogram(x, 2, 0, 10, counts, axis, 0), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(counts[0], 7);  // zero intervals: nothing of the arrays is ours to write
    // One missing output array does not excuse the other: axis still has to be cleared.
    EXPECT_EQ(Histogram(x, 2, 0, 10, nullptr, axis, 1), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(axis[0], 0.0);
}

}  // namespace
