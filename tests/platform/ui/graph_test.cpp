// What the graph holds: plots of every data type, handles, legends, axes.
#include <cstdint>
#include <vector>

#include <qcustomplot.h>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using qarn::ui::testing::Axis;
using qarn::ui::testing::Plots;

// Drives the graph through its control calls and checks what it then holds, through Plots and Axis
// or straight from the QCustomPlot widget. The test bodies neither run the event loop nor call
// ReplotNow, so handles, points, legend and ranges must be current as soon as a call returns. Plot
// calls give a positive handle or a UIE_ code; setters and deletes give 0 or such a code.
class GraphTest : public UiTest {
  protected:
    QCustomPlot *plot() { return WidgetOf<QCustomPlot>(panel_, T_GRAPH); }
    // Gain 1, offset 0, start 0 and step 1 keep the values as they are and put them at x = 0, 1, 2
    // and so on. The result is not checked here; callers that need the handle assert it.
    int Wave(const std::vector<double> &y, int style = VAL_THIN_LINE, int color = 0xFFFF00) {
        return PlotWaveform(panel_, T_GRAPH, y.data(), static_cast<int>(y.size()), VAL_DOUBLE, 1.0,
                            0.0, 0.0, 1.0, style, 0, 0, 1, color);
    }
};

// One row of the data type test. The type must match the real element type behind data, since the
// void pointer carries none, and data must hold as many elements as are plotted, three here.
struct TypeCase {
    int type;
    std::vector<double> expected;  // y = value * 2 + 1
    // Not owned: points into arrays local to the test, which outlive the table.
    const void *data;
};

TEST_F(GraphTest, WaveformsOfEveryDataTypeScaleAndSpaceTheirPoints) {
    const std::int8_t chars[] = {-1, 0, 127};
    // 255 must be read as unsigned: 255 * 2 + 1 = 511, whereas a signed read would see -1 and give
    // -1.
    const std::uint8_t uchars[] = {255, 0, 1};
    const std::int16_t shorts[] = {-32768, 0, 7};
    const std::uint16_t ushorts[] = {65535, 0, 7};
    const std::int32_t ints[] = {-100000, 0, 7};
    // Beyond the signed 32-bit range, and the scaled 8000000001 does not fit in 32 bits at all, so
    // scaling in integers of that width would show here.
    const std::uint32_t uints[] = {4000000000u, 0, 7};
    // These fractions are exact in binary, so widening them to double adds no error to the
    // comparison.
    const float floats[] = {0.5f, -0.25f, 7.0f};
    const double doubles[] = {1e-3, -2.0, 7.0};
    const TypeCase cases[] = {
        {VAL_CHAR, {-1, 1, 255}, chars},
        {VAL_UNSIGNED_CHAR, {511, 1, 3}, uchars},
        {VAL_SHORT_INTEGER, {-65535, 1, 15}, shorts},
        {VAL_UNSIGNED_SHORT_INTEGER, {131071, 1, 15}, ushorts},
        {VAL_INTEGER, {-199999, 1, 15}, ints},
        {VAL_UNSIGNED_INTEGER, {8000000001.0, 1, 15}, uints},
        {VAL_FLOAT, {2, 0.5, 15}, floats},
        {VAL_DOUBLE, {1.002, -3, 15}, doubles},
    };
    for (const TypeCase &c : cases) {
        // Leaves the plot of this case alone in the graph, so that plots[0] below is the right
        // one.
        DeleteGraphPlot(panel_, T_GRAPH, VAL_ALL_PLOTS, VAL_DELAYED_DRAW);
        // Gain 2 and offset 1 give y = value * 2 + 1; start 10 and step 0.5 put the three points
        // at 10, 10.5 and 11.
        const int handle = PlotWaveform(panel_, T_GRAPH, c.data, 3, c.type, 2.0, 1.0, 10.0, 0.5,
                                        VAL_THIN_LINE, 0, 0, 1, 0x00FF00);
        ASSERT_GT(handle, 0) << c.type;
        const auto plots = Plots(panel_, T_GRAPH);
        ASSERT_EQ(plots.size(), 1u);
        EXPECT_EQ(plots[0].x, (std::vector<double>{10.0, 10.5, 11.0})) << c.type;
        ASSERT_EQ(plots[0].y.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(plots[0].y[i], c.expected[i]) << c.type;
    }
}

TEST_F(GraphTest, XYPlotsTakeMixedTypesAndAreOrderedAlongX) {
    // Deliberately out of order. Each y is ten times its x, so a sort that moved x without its y
    // would show up in the last two checks.
    const std::int32_t x[] = {3, 1, 2};
    const float y[] = {30.0f, 10.0f, 20.0f};
    const int handle = PlotXY(panel_, T_GRAPH, x, y, 3, VAL_INTEGER, VAL_FLOAT, VAL_VERTICAL_BAR, 0,
                              0, 1, 0xFF0000);
    ASSERT_GT(handle, 0);
    const auto plots = Plots(panel_, T_GRAPH);
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].handle, handle);
    EXPECT_EQ(plots[0].style, VAL_VERTICAL_BAR);
    EXPECT_EQ(plots[0].color, 0xFF0000);
    EXPECT_EQ(plots[0].x, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(plots[0].y, (std::vector<double>{10, 20, 30}));
}

// Each call spoils one argument of an otherwise good one: style, type, count, data pointer,
// colour, control or panel. The closing check shows that no refused call left a plot behind.
TEST_F(GraphTest, BadPlotCallsAddNothing) {
    const double y[] = {1, 2};
    const int g = T_GRAPH;
    const int p = panel_;
    EXPECT_EQ(PlotWaveform(p, g, y, 2, VAL_DOUBLE, 1, 0, 0, 1, 4, 0, 0, 1, 0), UIE_BAD_VALUE_KIND)
        << "style 4";
    EXPECT_EQ(PlotWaveform(p, g, y, 2, 8, 1, 0, 0, 1, 1, 0, 0, 1, 0), UIE_BAD_VALUE_KIND)
        << "type 8";
    EXPECT_EQ(PlotWaveform(p, g, y, -1, VAL_DOUBLE, 1, 0, 0, 1, 1, 0, 0, 1, 0), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(PlotWaveform(p, g, nullptr, 2, VAL_DOUBLE, 1, 0, 0, 1, 1, 0, 0, 1, 0),
              UIE_BAD_VALUE_KIND);
    // One past 0xFFFFFF, the largest value of a 24-bit colour.
    EXPECT_EQ(PlotWaveform(p, g, y, 2, VAL_DOUBLE, 1, 0, 0, 1, 1, 0, 0, 1, 0x1000000),
              UIE_BAD_VALUE_KIND);
    EXPECT_EQ(PlotXY(p, g, nullptr, y, 2, VAL_DOUBLE, VAL_DOUBLE, 1, 0, 0, 1, 0),
              UIE_BAD_VALUE_KIND);
    EXPECT_EQ(PlotWaveform(p, T_INT, y, 2, VAL_DOUBLE, 1, 0, 0, 1, 1, 0, 0, 1, 0),
              UIE_BAD_VALUE_KIND)
        << "not a graph";
    EXPECT_EQ(PlotWaveform(p + 1000, g, y, 2, VAL_DOUBLE, 1, 0, 0, 1, 1, 0, 0, 1, 0),
              UIE_BAD_PANEL);
    EXPECT_TRUE(Plots(p, g).empty());
}

TEST_F(GraphTest, HandlesAreNeverReusedAndDeletesRemoveOneOrAll) {
    const int a = Wave({1, 2});
    const int b = Wave({3, 4});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    ASSERT_EQ(DeleteGraphPlot(panel_, T_GRAPH, a, VAL_IMMEDIATE_DRAW), 0);
    // Made after a was deleted: a graph that handed out free handles again could return a here. It
    // must be above b instead.
    const int c = Wave({5});
    EXPECT_GT(c, b);
    auto plots = Plots(panel_, T_GRAPH);
    ASSERT_EQ(plots.size(), 2u);
    // The remaining plots keep the order in which they were made.
    EXPECT_EQ(plots[0].handle, b);
    EXPECT_EQ(plots[1].handle, c);

    // A stale handle is refused and does not reach another plot, which is what handles without
    // reuse make possible.
    EXPECT_EQ(DeleteGraphPlot(panel_, T_GRAPH, a, VAL_DELAYED_DRAW), UIE_BAD_PLOT);
    // b is a live plot, so only the draw mode 2 can be the reason for the refusal; b must survive
    // it.
    EXPECT_EQ(DeleteGraphPlot(panel_, T_GRAPH, b, 2), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(Plots(panel_, T_GRAPH).size(), 2u);
    ASSERT_EQ(DeleteGraphPlot(panel_, T_GRAPH, VAL_ALL_PLOTS, VAL_DELAYED_DRAW), 0);
    EXPECT_TRUE(Plots(panel_, T_GRAPH).empty());
    // The widget's own graphs must go too, not just the entries that Plots reports.
    EXPECT_EQ(plot()->graphCount(), 0);
}

TEST_F(GraphTest, TheLegendShowsWhileAPlotHasAName) {
    const int a = Wave({1, 2});
    const int b = Wave({3, 4});
    EXPECT_FALSE(plot()->legend->visible());
    ASSERT_EQ(SetPlotAttribute(panel_, T_GRAPH, b, ATTR_PLOT_LG_TEXT, "Ch2"), 0);
    EXPECT_TRUE(plot()->legend->visible());
    EXPECT_EQ(plot()->legend->itemCount(), 1) << "unnamed plots stay out of the legend";
    // Index 1 is b, the second plot made.
    EXPECT_EQ(Plots(panel_, T_GRAPH)[1].legend, "Ch2");
    EXPECT_EQ(plot()->axisRect()->insetLayout()->insetAlignment(0), Qt::AlignTop | Qt::AlignRight);

    EXPECT_EQ(SetPlotAttribute(panel_, T_GRAPH, b + 100, ATTR_PLOT_LG_TEXT, "x"), UIE_BAD_PLOT);
    // ATTR_XNAME belongs to the control, not to a plot, so it is refused even for a live handle.
    EXPECT_EQ(SetPlotAttribute(panel_, T_GRAPH, a, ATTR_XNAME, "x"), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetPlotAttribute(panel_, T_GRAPH, a, ATTR_PLOT_LG_TEXT, nullptr), UIE_BAD_VALUE_KIND);

    // b was the only named plot, so deleting it must hide the legend although a is still there.
    DeleteGraphPlot(panel_, T_GRAPH, b, VAL_DELAYED_DRAW);
    EXPECT_FALSE(plot()->legend->visible());
    SetPlotAttribute(panel_, T_GRAPH, a, ATTR_PLOT_LG_TEXT, "Ch1");
    SetPlotAttribute(panel_, T_GRAPH, a, ATTR_PLOT_LG_TEXT, "");
    EXPECT_FALSE(plot()->legend->visible());
}

TEST_F(GraphTest, AxisNamesAndDivisionsReadBack) {
    ASSERT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_XNAME, "Гц"), 0);
    ASSERT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_YNAME, "дБ"), 0);
    EXPECT_EQ(Axis(panel_, T_GRAPH, VAL_XAXIS).name, "Гц");
    EXPECT_EQ(Axis(panel_, T_GRAPH, VAL_LEFT_YAXIS).name, "дБ");
    // Room to spare: the two Cyrillic letters take four bytes in UTF-8, plus the terminator.
    char name[16];
    ASSERT_EQ(GetCtrlAttribute(panel_, T_GRAPH, ATTR_YNAME, name, sizeof name), 0);
    EXPECT_STREQ(name, "дБ");

    // Nothing has set the divisions yet, so this is the default.
    EXPECT_EQ(Axis(panel_, T_GRAPH, VAL_XAXIS).divisions, VAL_AUTO);
    ASSERT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_XDIVISIONS, 10), 0);
    EXPECT_EQ(Axis(panel_, T_GRAPH, VAL_XAXIS).divisions, 10);
    int divisions = 0;
    GetCtrlAttribute(panel_, T_GRAPH, ATTR_XDIVISIONS, &divisions);
    EXPECT_EQ(divisions, 10);
    // Zero divisions are refused; going back to automatic ticks takes VAL_AUTO through the same
    // attribute.
    EXPECT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_XDIVISIONS, 0), UIE_BAD_VALUE_KIND);
    ASSERT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_XDIVISIONS, VAL_AUTO), 0);
    EXPECT_EQ(Axis(panel_, T_GRAPH, VAL_XAXIS).divisions, VAL_AUTO);
}

TEST_F(GraphTest, ColoursGoToBothGridsAndThePlotArea) {
    ASSERT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_GRID_COLOR, 0xC0C0C0), 0);
    ASSERT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_PLOT_BGCOLOR, 0x000000), 0);
    // One attribute must reach the grids of both axes. 0xC0 is 192 in each channel.
    EXPECT_EQ(plot()->xAxis->grid()->pen().color(), QColor(192, 192, 192));
    EXPECT_EQ(plot()->yAxis->grid()->pen().color(), QColor(192, 192, 192));
    EXPECT_EQ(plot()->axisRect()->backgroundBrush().color(), QColor(0, 0, 0));
    // Starts at a value that is no colour, so a getter that wrote nothing would fail the check.
    int color = -1;
    GetCtrlAttribute(panel_, T_GRAPH, ATTR_GRID_COLOR, &color);
    EXPECT_EQ(color, 0xC0C0C0);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_PLOT_BGCOLOR, -5), UIE_BAD_VALUE_KIND);

    EXPECT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_GRAPH_EXTRA, 0), 0);
    // The refusal is UIE_BAD_VALUE_KIND, unlike the UIE_BAD_ATTRIBUTE that SetPlotAttribute gives
    // for an attribute it does not take.
    EXPECT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_PRECISION, 2), UIE_BAD_VALUE_KIND);
}

// min and max are passed to SetAxisScalingMode, and shownMin and shownMax are the range the axis
// must then report. Autoscaled rows pass 0, 0 and expect a range derived from y.
struct ScalingCase {
    const char *what;
    int style;
    std::vector<double> y;
    int mode;
    double min, max;
    double shownMin, shownMax;
};

TEST_F(GraphTest, TheValueAxisIsManualAsGivenOrFollowsTheData) {
    // A manual range given as 0 to -100 comes back in rising order. The last two rows share their
    // data: bars stretch -40 to -10 up to 0, where they start, while a line ends at -10.
    const ScalingCase cases[] = {
        {"manual", VAL_THIN_LINE, {1, 2}, VAL_MANUAL, -2048, 2048, -2048, 2048},
        {"manual, reversed", VAL_THIN_LINE, {1, 2}, VAL_MANUAL, 0, -100, -100, 0},
        {"autoscaled line", VAL_THIN_LINE, {-5, 20, 3}, VAL_AUTOSCALE, 0, 0, -5, 20},
        {"autoscaled bars keep 0", VAL_VERTICAL_BAR, {-40, -10}, VAL_AUTOSCALE, 0, 0, -40, 0},
        {"autoscaled line of the same", VAL_THIN_LINE, {-40, -10}, VAL_AUTOSCALE, 0, 0, -40, -10},
    };
    for (const ScalingCase &c : cases) {
        // A plot left from the previous case would widen the autoscaled range of this one.
        DeleteGraphPlot(panel_, T_GRAPH, VAL_ALL_PLOTS, VAL_DELAYED_DRAW);
        ASSERT_EQ(SetAxisScalingMode(panel_, T_GRAPH, VAL_LEFT_YAXIS, c.mode, c.min, c.max), 0);
        Wave(c.y, c.style);
        const auto axis = Axis(panel_, T_GRAPH, VAL_LEFT_YAXIS);
        EXPECT_EQ(axis.autoscale, c.mode == VAL_AUTOSCALE) << c.what;
        EXPECT_DOUBLE_EQ(axis.min, c.shownMin) << c.what;
        EXPECT_DOUBLE_EQ(axis.max, c.shownMax) << c.what;
    }
}

TEST_F(GraphTest, AnAutoscaledAxisSpansEveryPlot) {
    ASSERT_EQ(SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_AUTOSCALE, 0, 0), 0);
    Wave({1, 2, 3});  // x 0..2
    const double y[] = {0, 0};
    // Points at 100 and 150. Together with the first plot at 0 to 2 the axis must span 0 to 150,
    // not just the newest plot.
    PlotWaveform(panel_, T_GRAPH, y, 2, VAL_DOUBLE, 1, 0, 100.0, 50.0, VAL_THIN_LINE, 0, 0, 1, 0);
    const auto x = Axis(panel_, T_GRAPH, VAL_XAXIS);
    EXPECT_DOUBLE_EQ(x.min, 0.0);
    EXPECT_DOUBLE_EQ(x.max, 150.0);

    ASSERT_EQ(SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_MANUAL, 10, 20), 0);
    Wave({1, 2, 3});
    EXPECT_DOUBLE_EQ(Axis(panel_, T_GRAPH, VAL_XAXIS).max, 20.0) << "a manual axis stays put";
    // Neither 2 as an axis nor 5 as a mode is accepted.
    EXPECT_EQ(SetAxisScalingMode(panel_, T_GRAPH, 2, VAL_MANUAL, 0, 1), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, 5, 0, 1), UIE_BAD_VALUE_KIND);
}

TEST_F(GraphTest, APlotAfterADeleteShowsOnlyItsOwnPoints) {
    // The storage of deleted plots is reused: nothing of an earlier plot may show through.
    Wave(std::vector<double>(100, 7.0));
    // Both earlier plots are longer than the ones that follow (100 and 30 points against 3 and 2),
    // so leftover points would make the vectors below too long or hold 7s and 8s.
    Wave(std::vector<double>(30, 8.0));
    DeleteGraphPlot(panel_, T_GRAPH, VAL_ALL_PLOTS, VAL_DELAYED_DRAW);
    Wave({1, 2, 3});
    const double x[] = {5, 6};
    const short y[] = {-1, -2};
    // The second plot goes through PlotXY, so both ways of filling a plot are checked after the
    // delete.
    PlotXY(panel_, T_GRAPH, x, y, 2, VAL_DOUBLE, VAL_SHORT_INTEGER, VAL_THIN_LINE, 0, 0, 1, 0);
    const auto plots = Plots(panel_, T_GRAPH);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].y, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(plots[1].x, (std::vector<double>{5, 6}));
    EXPECT_EQ(plots[1].y, (std::vector<double>{-1, -2}));
}

TEST_F(GraphTest, AnAutoscaledAxisShowsTheEndBarsOfASparseBarPlotWhole) {
    ASSERT_EQ(SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_AUTOSCALE, 0, 0), 0);
    const double x[] = {-800.5, -600.5, -400.5};
    const int y[] = {5, 9, 2};
    // The bars are 200 apart and the axis adds half of that at each end: -800.5 - 100 = -900.5 and
    // -400.5 + 100 = -300.5.
    PlotXY(panel_, T_GRAPH, x, y, 3, VAL_DOUBLE, VAL_INTEGER, VAL_VERTICAL_BAR, 0, 0, 1, 0xFFFF00);
    const auto axis = Axis(panel_, T_GRAPH, VAL_XAXIS);
    EXPECT_DOUBLE_EQ(axis.min, -900.5);
    EXPECT_DOUBLE_EQ(axis.max, -300.5);
}

}  // namespace
}  // namespace uitest
