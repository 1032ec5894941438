// What the graph draws and when it draws it.
#include <cmath>
#include <vector>

#include <QImage>

#include <qcustomplot.h>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// Checks drawing from two sides: counting replots, and reading axis ticks or pixels after a forced
// replot. SetUp turns background and grid black and the tests plot in 0xFFFF00, so inside the plot
// area yellow means plotted data. The pixel tests first pin the axis ranges they measure against,
// then plot, then call Area(), so a data value falls at a predictable fraction of the image's
// width or height.
class GraphDrawingTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        plot_ = WidgetOf<QCustomPlot>(panel_, T_GRAPH);
        ASSERT_NE(plot_, nullptr);
        // Connected before the colours are set, so a setter that replotted at once would already
        // break the zero count that the first test expects.
        QObject::connect(plot_, &QCustomPlot::afterReplot, [this] { ++replots_; });
        // Black on black hides the grid; the blended-pixel test would otherwise count grid lines
        // as blends.
        SetCtrlAttribute(panel_, T_GRAPH, ATTR_PLOT_BGCOLOR, 0x000000);
        SetCtrlAttribute(panel_, T_GRAPH, ATTR_GRID_COLOR, 0x000000);
    }
    // The plot area as drawn.
    QImage Area() {
        qarn::ui::testing::ReplotNow(panel_, T_GRAPH);
        // At the default scale the pixmap has the widget's size, so the axis rectangle, which is
        // in widget pixels, can crop it directly.
        return plot_->toPixmap().toImage().copy(plot_->axisRect()->rect());
    }
    QCustomPlot *plot_ = nullptr;
    int replots_ = 0;
};

// Compared exactly: a pixel blended with the background does not count as yellow.
const QColor kYellow(255, 255, 0);

TEST_F(GraphDrawingTest, ManyPlotCallsAreDrawnInOneReplot) {
    const double y[] = {1, 2, 3};
    // Twenty plots and the axis name below make 21 changes, which must share a single replot.
    for (int i = 0; i < 20; ++i)
        PlotWaveform(panel_, T_GRAPH, y, 3, VAL_DOUBLE, 1, 0, 0, 1, VAL_THIN_LINE, 0, 0, 1,
                     0xFFFF00);
    SetCtrlAttribute(panel_, T_GRAPH, ATTR_XNAME, "Отсчеты");
    EXPECT_EQ(replots_, 0) << "nothing is drawn before the event loop runs";
    ProcessSystemEvents();
    EXPECT_EQ(replots_, 1);
    qarn::ui::testing::ReplotNow(panel_, T_GRAPH);
    EXPECT_EQ(replots_, 2);
    DeleteGraphPlot(panel_, T_GRAPH, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    EXPECT_EQ(replots_, 3) << "an immediate delete draws at once";
}

TEST_F(GraphDrawingTest, FixedDivisionsPutTicksOnBothEndsOfTheRange) {
    SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_MANUAL, 96.0, 106.0);
    ASSERT_EQ(SetCtrlAttribute(panel_, T_GRAPH, ATTR_XDIVISIONS, 10), 0);
    qarn::ui::testing::ReplotNow(panel_, T_GRAPH);
    // Ten divisions need eleven ticks, as both ends carry one; over a span of 10, tick k lies at
    // 96 + k.
    const QVector<double> ticks = plot_->xAxis->tickVector();
    ASSERT_EQ(ticks.size(), 11);
    for (int k = 0; k <= 10; ++k) EXPECT_NEAR(ticks[k], 96.0 + k, 1e-9);

    // The divisions follow an autoscaled range too.
    SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_AUTOSCALE, 0, 0);
    const double y[] = {1, 2};
    // Two samples, 10 apart from 0.3, give the range 0.3 to 10.3. Ticks placed at round values
    // would miss both ends.
    PlotWaveform(panel_, T_GRAPH, y, 2, VAL_DOUBLE, 1, 0, 0.3, 10.0, VAL_THIN_LINE, 0, 0, 1, 0);
    qarn::ui::testing::ReplotNow(panel_, T_GRAPH);
    const QVector<double> autoTicks = plot_->xAxis->tickVector();
    ASSERT_EQ(autoTicks.size(), 11);
    EXPECT_NEAR(autoTicks.front(), 0.3, 1e-9);
    EXPECT_NEAR(autoTicks.back(), 10.3, 1e-9);
}

// Length of the longest unbroken stretch of yellow in one row, 0 if there is none. Other colours
// reset the run, so separate bars are measured singly and not added up.
int YellowRun(const QImage &image, int row) {
    int longest = 0;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        run = image.pixelColor(x, row) == kYellow ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST_F(GraphDrawingTest, SparseBarsAreFilledToEightTenthsOfTheirSpacing) {
    // Half a unit beyond the first and last bar makes the range ten units wide, so the spacing of
    // the bars is a tenth of the image width.
    SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_MANUAL, -0.5, 9.5);
    SetAxisScalingMode(panel_, T_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 10.0);
    const int counts[10] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    double x[10];
    for (int i = 0; i < 10; ++i) x[i] = i;
    PlotXY(panel_, T_GRAPH, x, counts, 10, VAL_DOUBLE, VAL_INTEGER, VAL_VERTICAL_BAR, 0, 0, 1,
           0xFFFF00);
    const QImage area = Area();
    const double spacing = area.width() / 10.0;
    // Rows count from the top: three quarters down is about 2.5 on the axis, inside bars of height
    // 5, while a quarter down is about 7.5, above them.
    EXPECT_NEAR(YellowRun(area, area.height() * 3 / 4), 0.8 * spacing, 2.0);
    EXPECT_EQ(YellowRun(area, area.height() / 4), 0) << "bars reach only up to their value";
}

TEST_F(GraphDrawingTest, DenseBarsStandOnTheBottomOfTheVisibleRange) {
    // Zero is the top of this range, so bars rooted at 0 would hang from the top and leave the
    // bottom row black.
    SetAxisScalingMode(panel_, T_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, -100.0, 0.0);
    std::vector<double> db(50000);
    // Values swing between -70 and -30, so a row near -10 must stay empty and one close to -100
    // must be filled in every column.
    for (std::size_t i = 0; i < db.size(); ++i) db[i] = -50.0 + 20.0 * std::sin(i * 0.01);
    PlotWaveform(panel_, T_GRAPH, db.data(), static_cast<int>(db.size()), VAL_DOUBLE, 1, 0, 0, 1,
                 VAL_VERTICAL_BAR, 0, 0, 1, 0xFFFF00);
    const QImage area = Area();
    const int bottom = area.height() - 8;  // above the tick marks of the X axis
    int filled = 0;
    // Two columns are skipped at each side, hence the width - 4 expected below.
    for (int x = 2; x < area.width() - 2; ++x) filled += area.pixelColor(x, bottom) == kYellow;
    EXPECT_EQ(filled, area.width() - 4) << "every column has its bar from the bottom";
    EXPECT_EQ(YellowRun(area, area.height() / 10), 0) << "nothing above -30 dB";
}

TEST_F(GraphDrawingTest, ALineIsDrawnWithoutBlendedPixels) {
    SetAxisScalingMode(panel_, T_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 100.0);
    SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_MANUAL, 0.0, 100.0);
    const double y[] = {0, 100};
    // Samples at x 0 and 100 with values 0 and 100 make a diagonal through the whole area, where
    // smoothing would leave mixed colours.
    PlotWaveform(panel_, T_GRAPH, y, 2, VAL_DOUBLE, 1, 0, 0, 100, VAL_THIN_LINE, 0, 0, 1, 0xFFFF00);
    const QImage area = Area();
    int yellow = 0;
    int blended = 0;
    for (int yy = 0; yy < area.height(); ++yy)
        for (int xx = 0; xx < area.width(); ++xx) {
            const QColor c = area.pixelColor(xx, yy);
            if (c == kYellow)
                ++yellow;
            else if (c != QColor(0, 0, 0))
                ++blended;
        }
    EXPECT_EQ(blended, 0);
    // A diagonal sets at least one pixel in each column it crosses; four columns are allowed for
    // the ends.
    EXPECT_GE(yellow, area.width() - 4);
}

TEST_F(GraphDrawingTest, MarkersStandAtTheirPointsWithNoLineBetween) {
    SetAxisScalingMode(panel_, T_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 100.0);
    SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_MANUAL, 0.0, 100.0);
    const double x[] = {20, 80};
    const double y[] = {50, 50};
    ASSERT_GT(PlotXY(panel_, T_GRAPH, x, y, 2, VAL_DOUBLE, VAL_DOUBLE, VAL_SCATTER, 0, 0, 1,
                     0xFFFF00),
              0);
    const QImage area = Area();
    const int row = area.height() / 2;
    // Counts the yellow pixels among the five centred on a fraction of the width: 5 means solid
    // colour, 0 means nothing drawn there. The centre must lie at least two pixels inside the
    // image.
    auto yellowNear = [&](double fraction) {
        const int centre = static_cast<int>(std::lround(fraction * (area.width() - 1)));
        int n = 0;
        for (int dx = -2; dx <= 2; ++dx) n += area.pixelColor(centre + dx, row) == kYellow;
        return n;
    };
    EXPECT_EQ(yellowNear(0.2), 5) << "a filled marker at the first point";
    EXPECT_EQ(yellowNear(0.8), 5) << "and at the second";
    EXPECT_EQ(yellowNear(0.5), 0) << "no line between them";
    EXPECT_LE(YellowRun(area, row), 9) << "markers a few pixels across";
}

}  // namespace
}  // namespace uitest
