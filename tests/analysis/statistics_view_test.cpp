// ShowAcDc's indicators and DrawHyst's ranges, intervals and bars on a graph.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/statistics_view.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/analysis/analysis_panel.h"

namespace {

class ShowAcDcView : public AnalysisPanel {};

TEST_F(ShowAcDcView, SetsAndShowsTheFourStatistics) {
    // The sum is 40, so the mean is 5. The squared deviations add up to 32, and 32 / 8 = 4 gives a
    // deviation of 2. The divisor is n: with n - 1 the result would be about 2.14.
    const std::vector<double> x = {2, 4, 4, 4, 5, 5, 7, 9};
    EXPECT_EQ(ShowAcDc(x.data(), 8), 0);
    EXPECT_DOUBLE_EQ(Ac, 2.0);
    EXPECT_DOUBLE_EQ(Dc, 5.0);
    EXPECT_DOUBLE_EQ(Mx, 5.0);
    EXPECT_DOUBLE_EQ(Dx, 2.0);
    EXPECT_DOUBLE_EQ(Indicator(MAIN_AC_ESTIMATE), 2.0);
    EXPECT_DOUBLE_EQ(Indicator(MAIN_DC_ESTIMATE), 5.0);
    EXPECT_DOUBLE_EQ(Indicator(MAIN_MEAN), 5.0);
    EXPECT_DOUBLE_EQ(Indicator(MAIN_STD_DEV), 2.0);
}

TEST_F(ShowAcDcView, AcAndDeviationDifferFromDcAndMeanOnAnOffsetRecord) {
    // The deviations are 0, 10, -10 and 0, so the AC estimate is the root of 200 / 4 = 50. The
    // offset of 1000 must not leak into it.
    const std::vector<double> x = {1000, 1010, 990, 1000};
    ShowAcDc(x.data(), 4);
    EXPECT_NEAR(Indicator(MAIN_AC_ESTIMATE), 7.0710678118654755, 1e-12);
    EXPECT_DOUBLE_EQ(Indicator(MAIN_DC_ESTIMATE), 1000.0);
}

// For a narrow record lo and hi are checked against the axis as well. For a wide one the axis
// scales itself, and they only serve to work out where the bars stand.
struct HystCase {
    const char *name;
    std::vector<double> x;
    bool fixed;     // narrow record: fixed X range with 10 divisions
    double lo, hi;  // the range the intervals cover
    std::vector<double> counts;
};

void PrintTo(const HystCase &c, std::ostream *os) {
    *os << c.name;
}

// Both ends are included: Codes(0, 10) has 11 values.
std::vector<double> Codes(int from, int to) {
    std::vector<double> v;
    for (int c = from; c <= to; ++c) v.push_back(c);
    return v;
}

// AnalysisPanel already brings the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring that base a second time.
class DrawHystView : public AnalysisPanel, public ::testing::WithParamInterface<HystCase> {};

TEST_P(DrawHystView, DrawsTenBarsOverTheRange) {
    const HystCase &c = GetParam();
    GraphType = 2;
    // Start from the other kind of record, so that a range left over would show.
    const std::vector<double> before = c.fixed ? Codes(-2048, 2047) : std::vector<double>{5, 6};
    // Its result does not matter; the call is there for the axis settings it leaves behind.
    // ClearGraph then removes its bars, so that just one plot is counted below.
    DrawHyst(panel, MAIN_GRAPH, before.data(), static_cast<int>(before.size()));
    ClearGraph();

    EXPECT_EQ(DrawHyst(panel, MAIN_GRAPH, c.x.data(), static_cast<int>(c.x.size())), 0);

    const auto axis = GraphAxis(VAL_XAXIS);
    if (c.fixed) {
        EXPECT_FALSE(axis.autoscale);
        EXPECT_EQ(axis.min, c.lo);
        EXPECT_EQ(axis.max, c.hi);
        EXPECT_EQ(axis.divisions, 10);
    } else {
        EXPECT_TRUE(axis.autoscale);
        EXPECT_EQ(axis.divisions, VAL_AUTO);
    }

    const auto plots = GraphPlots();
    ASSERT_EQ(plots.size(), 1u);
    const auto &bars = plots[0];
    EXPECT_EQ(bars.style, VAL_VERTICAL_BAR);
    EXPECT_EQ(bars.color, GraphColor[2]);
    EXPECT_EQ(bars.y, c.counts);
    ASSERT_EQ(bars.x.size(), 10u);
    const double width = (c.hi - c.lo) / 10.0;
    // The bar stands 0.5 above the lower edge of its interval whatever the width: 96.5 for the
    // first bar of span_3, -2047.5 for that of full_range.
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(bars.x[i], c.lo + i * width + 0.5) << i;
}

// In span_3 the middle (100 + 103) / 2 = 101.5 truncates to 101, and five on either side gives 96
// to 106. In full_range the second interval opens at -2048 + 409.5 = -1638.5, so -1638.5 falls
// into it while -1638.6 stays in the first.
INSTANTIATE_TEST_SUITE_P(
    Records, DrawHystView,
    ::testing::Values(
        // mid 101: the integers 96..106 are the boundaries.
        HystCase{"span_3", {100, 101, 102, 103}, true, 96, 106, {0, 0, 0, 0, 1, 1, 1, 1, 0, 0}},
        // 7 lies on the boundary that opens interval [7, 8).
        HystCase{"constant", {7, 7, 7, 7, 7}, true, 2, 12, {0, 0, 0, 0, 0, 5, 0, 0, 0, 0}},
        // (-1 + -10) / 2 = -5.5 truncates to -5.
        HystCase{"negative_span_9", Codes(-10, -1), true, -10, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // Exactly 10 wide is wide; the top value joins the last interval.
        HystCase{"span_exactly_10", Codes(0, 10), false, 0, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
        // Intervals of 409.5 codes.
        HystCase{"full_range",
                 {-2048, -1638.5, -1638.6, 0, 2047},
                 false,
                 -2048,
                 2047,
                 {2, 1, 0, 0, 0, 1, 0, 0, 0, 1}}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// An empty record and a null one both return 0, the same as a successful drawing, so only the
// missing plot tells them apart.
TEST_F(AnalysisPanel, DrawHystWithoutARecordDrawsNothing) {
    const double x[1] = {1.0};
    ClearGraph();
    EXPECT_EQ(DrawHyst(panel, MAIN_GRAPH, x, 0), 0);
    EXPECT_EQ(DrawHyst(panel, MAIN_GRAPH, nullptr, 10), 0);
    EXPECT_TRUE(GraphPlots().empty());
}

TEST_F(AnalysisPanel, DrawHystOutsideTheViewsTakesTheFirstColour) {
    const double x[3] = {1.0, 2.0, 3.0};
    // No view has number 5, so the colour must come from entry 0 of GraphColor.
    GraphType = 5;
    ClearGraph();
    DrawHyst(panel, MAIN_GRAPH, x, 3);
    const auto plots = GraphPlots();
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].color, GraphColor[0]);
}

}  // namespace
