// A graph that draws only the points deciding each pixel column gives the same picture,
// pixel for pixel, as one drawing every point: long traces, zooms, sizes, gaps, unsorted
// and dense bar plots; a single-sample spike stays visible. On screen, where the steep
// lines of a trace are filled as runs, the picture is also the one the plot widget draws
// itself from all the points: flat stretches, runs of a pixel, lines far beyond the
// plot and the columns at its edges too.
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <QImage>

#include <qcustomplot.h>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

constexpr int kYellow = 0xFFFF00;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A tone with noise, its extremes in the first two samples, and from sample 20,000 on
// at every 25,013th a single-sample spike up or down.
constexpr int kFirstSpike = 20000;
constexpr int kSpikeStep = 25013;

std::vector<double> Trace(int n, double period, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 20.0);
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i)
        y[i] = 1000.0 * std::sin(6.283185307179586 * i / period) + noise(gen);
    y[0] = 3000.0;
    y[1] = -3000.0;
    for (int i = kFirstSpike; i < n; i += kSpikeStep)
        y[i] = (i / kSpikeStep) % 2 == 0 ? 2500.0 : -2500.0;
    return y;
}

struct Spike {
    double x;
    double y;
};

struct Case {
    const char *name;
    std::function<std::vector<Spike>(int panel)> plot;  // plots, returns spikes to look for
    double xFrom = 0.0;  // a manual X range when xFrom < xTo, else autoscaled
    double xTo = 0.0;
    bool reduces = true;  // whether the widget is handed fewer points than were plotted
    bool spikesInView = true;
    bool filled = true;  // whether steep lines are filled as runs on screen
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

std::vector<Spike> Waveform(int panel, const std::vector<double> &y, int color, int style,
                            double x0 = 0.0, double dx = 1.0) {
    PlotWaveform(panel, T_GRAPH, y.data(), static_cast<int>(y.size()), VAL_DOUBLE, 1.0, 0.0, x0, dx,
                 style, 0, 0, 1, color);
    std::vector<Spike> spikes;
    for (std::size_t i = kFirstSpike; i < y.size(); i += kSpikeStep)
        spikes.push_back({x0 + i * dx, y[i]});
    return spikes;
}

std::vector<Spike> LongTrace(int panel) {
    return Waveform(panel, Trace(200000, 3777.7, 1), kYellow, VAL_THIN_LINE);
}

std::vector<Spike> EightTraces(int panel) {
    const int colors[8] = {0xFFFF00, 0xFFFFFF, 0x00FF00, 0xFF00FF,
                           0xFF0000, 0x0000FF, 0xC0C0C0, 0x000000};
    std::vector<Spike> spikes;
    for (int k = 0; k < 8; ++k) {
        const std::vector<Spike> s =
            Waveform(panel, Trace(125000, 300.0 + 97.0 * k, 10 + k), colors[k], VAL_THIN_LINE);
        if (k == 7) spikes = s;  // drawn last, so on top
    }
    return spikes;
}

// NaN: a run long enough to start columns with it, single samples, a short run.
std::vector<Spike> TraceWithGaps(int panel) {
    std::vector<double> y = Trace(100000, 5000.0, 2);
    for (int i = 30000; i < 31000; ++i) y[i] = kNaN;
    y[2] = kNaN;
    y[60001] = kNaN;
    for (int i = 80000; i < 80003; ++i) y[i] = kNaN;
    return Waveform(panel, y, kYellow, VAL_THIN_LINE);
}

// The extremes in the last two samples as well: full-height columns at both edges.
std::vector<Spike> EdgeSpikes(int panel) {
    std::vector<double> y = Trace(150000, 2345.6, 7);
    y[y.size() - 2] = -3000.0;
    y[y.size() - 1] = 3000.0;
    return Waveform(panel, y, kYellow, VAL_THIN_LINE);
}

// Level stretches, long and short, joined by steps: columns of one pixel and flat lines.
std::vector<Spike> FlatStretches(int panel) {
    std::vector<double> y(120000);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = double((i / 9000) % 5) * 300.0 - 600.0;
    for (std::size_t i = 50000; i < 50040; ++i) y[i] = 0.0;
    Waveform(panel, y, kYellow, VAL_THIN_LINE);
    return {};
}

// Noise of a few codes on a wide range: columns one to three pixels tall.
std::vector<Spike> PixelNoise(int panel) {
    std::mt19937 gen(8);
    std::uniform_int_distribution<int> code(-4, 4);
    std::vector<double> y(100000);
    for (double &v : y) v = code(gen);
    SetAxisScalingMode(panel, T_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, -200.0, 200.0);
    Waveform(panel, y, kYellow, VAL_THIN_LINE);
    return {};
}

// A value range far narrower than the trace: its lines reach thousands of pixels beyond
// the plot, where the engine's clipping decides where they run.
std::vector<Spike> BeyondTheValueRange(int panel) {
    SetAxisScalingMode(panel, T_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, -20.0, 20.0);
    Waveform(panel, Trace(200000, 3777.7, 9), kYellow, VAL_THIN_LINE);
    return {};
}

// Unsorted keys with repeats, as an x/y plot may have them.
std::vector<Spike> ScatteredXY(int panel) {
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> key(0, 40000);
    std::normal_distribution<double> value(0.0, 100.0);
    std::vector<double> x(80000), y(80000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = key(gen) * 0.25;
        y[i] = value(gen);
    }
    PlotXY(panel, T_GRAPH, x.data(), y.data(), static_cast<int>(x.size()), VAL_DOUBLE, VAL_DOUBLE,
           VAL_THIN_LINE, 0, 0, 1, kYellow);
    return {};
}

// Bursts of points a fraction of a pixel wide, a few pixels apart: the lines between
// bursts start and end at real points, not at a column's extremes.
std::vector<Spike> Bursts(int panel) {
    std::mt19937 gen(6);
    std::normal_distribution<double> value(0.0, 100.0);
    std::vector<double> x, y;
    for (int b = 0; b < 200; ++b) {
        for (int j = 0; j < 500; ++j) {
            x.push_back(b * 7.3 + j * 0.001);
            y.push_back(value(gen) + (b % 3) * 150.0);
        }
    }
    PlotXY(panel, T_GRAPH, x.data(), y.data(), static_cast<int>(x.size()), VAL_DOUBLE, VAL_DOUBLE,
           VAL_THIN_LINE, 0, 0, 1, kYellow);
    return {};
}

// A spectrum's dense bars, and a peak one bin wide (the top of the value range is above
// it).
std::vector<Spike> DenseBars(int panel) {
    std::vector<double> db(50000);
    std::mt19937 gen(4);
    std::uniform_real_distribution<double> noise(-120.0, -80.0);
    for (double &v : db) v = noise(gen);
    db[31234] = 0.0;
    SetAxisScalingMode(panel, T_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, -140.0, 10.0);
    Waveform(panel, db, kYellow, VAL_VERTICAL_BAR, 0.0, 1.2);
    return {{31234 * 1.2, 0.0}};
}

class ColumnReduction : public UiTest, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        plot_ = WidgetOf<QCustomPlot>(panel_, T_GRAPH);
        ASSERT_NE(plot_, nullptr);
        SetCtrlAttribute(panel_, T_GRAPH, ATTR_PLOT_BGCOLOR, 0x202020);
        SetCtrlAttribute(panel_, T_GRAPH, ATTR_GRID_COLOR, 0x505050);
    }
    void TearDown() override {
        qarn::ui::testing::SetColumnReduction(true);
        qarn::ui::testing::SetRunDrawing(true);
        UiTest::TearDown();
    }
    QImage Picture(bool reduce, int width, int height) {
        qarn::ui::testing::SetColumnReduction(reduce);
        qarn::ui::testing::ReplotNow(panel_, T_GRAPH);
        return plot_->toPixmap(width, height).toImage();
    }
    // The picture on screen: the widget's own buffers after a replot, in which it draws
    // its lines one by one (an exported picture takes its polyline instead).
    QImage Screen(bool reduce, bool runs, int width, int height) {
        qarn::ui::testing::SetColumnReduction(reduce);
        qarn::ui::testing::SetRunDrawing(runs);
        plot_->resize(width, height);
        plot_->setViewport(QRect(0, 0, width, height));
        qarn::ui::testing::ReplotNow(panel_, T_GRAPH);
        return plot_->grab().toImage();
    }
    // The widget's points of every graph, as the last picture was drawn from.
    int DrawnPoints() {
        int n = 0;
        for (int i = 0; i < plot_->graphCount(); ++i) n += plot_->graph(i)->dataCount();
        return n;
    }
    QCustomPlot *plot_ = nullptr;
};

int Differing(const QImage &a, const QImage &b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Some pixel of the trace colour within one pixel of where the spike's tip is drawn;
// false for a spike whose tip is not well inside the plot area.
bool ShowsSpike(const QImage &image, QCustomPlot *plot, const Spike &s, QRgb color) {
    const int px = static_cast<int>(std::floor(plot->xAxis->coordToPixel(s.x)));
    const int py = static_cast<int>(std::lround(plot->yAxis->coordToPixel(s.y)));
    if (!plot->axisRect()->rect().adjusted(2, 2, -2, -2).contains(px, py)) return false;
    for (int x = px - 1; x <= px + 1; ++x)
        for (int y = py - 1; y <= py + 1; ++y)
            if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                return true;
    return false;
}

bool InView(QCustomPlot *plot, const Spike &s) {
    return plot->xAxis->range().contains(s.x) && plot->yAxis->range().contains(s.y);
}

TEST_P(ColumnReduction, DrawsTheSamePixelsAsAllThePoints) {
    const Case &c = GetParam();
    const std::vector<Spike> spikes = c.plot(panel_);
    if (c.xFrom < c.xTo) SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_MANUAL, c.xFrom, c.xTo);
    int plotted = 0;
    int inRange = 0;
    for (const auto &p : qarn::ui::testing::Plots(panel_, T_GRAPH)) {
        plotted += static_cast<int>(p.x.size());
        for (double x : p.x) inRange += x >= c.xFrom && x <= c.xTo;
    }

    for (const auto &[width, height] :
         {std::pair{620, 250}, std::pair{301, 203}, std::pair{1111, 555}}) {
        const QImage reduced = Picture(true, width, height);
        const int drawn = DrawnPoints();
        const QRgb top = plot_->graph(plot_->graphCount() - 1)->pen().color().rgb();
        int inView = 0;
        int shown = 0;
        for (const Spike &s : spikes) {
            if (!InView(plot_, s)) continue;
            ++inView;
            shown += ShowsSpike(reduced, plot_, s, top);
        }
        const QImage full = Picture(false, width, height);

        qarn::ui::testing::TakeFilledLineCount();
        const QImage screen = Screen(true, true, width, height);
        const long filled = qarn::ui::testing::TakeFilledLineCount();
        const QImage own = Screen(false, false, width, height);
        EXPECT_EQ(qarn::ui::testing::TakeFilledLineCount(), 0);
        EXPECT_EQ(screen.size(), QSize(width, height));
        EXPECT_EQ(Differing(screen, own), 0) << width << " x " << height << " on screen";
        EXPECT_EQ(filled > 0, c.filled) << width << " x " << height << ": " << filled << " filled";

        EXPECT_EQ(Differing(reduced, full), 0) << width << " x " << height;
        EXPECT_EQ(shown, inView) << width << " x " << height;
        EXPECT_EQ(inView > 0, c.spikesInView) << width << " x " << height;
        if (c.reduces)
            EXPECT_LT(drawn * 4, plotted) << width << " x " << height << ": nothing was left out";
        else
            EXPECT_GE(drawn, inRange) << width << " x " << height << ": points were left out";
    }
    EXPECT_EQ(qarn::ui::testing::Plots(panel_, T_GRAPH).size(),
              static_cast<std::size_t>(plot_->graphCount()));
}

INSTANTIATE_TEST_SUITE_P(
    Plots, ColumnReduction,
    ::testing::Values(Case{"long_trace", LongTrace}, Case{"eight_traces", EightTraces},
                      Case{"zoomed_in", LongTrace, 12345.3, 23456.7},
                      Case{"zoomed_past_the_end", LongTrace, 187000.5, 230000.0},
                      // Fewer than two points a pixel: the widget draws each one.
                      Case{"zoomed_to_single_points", LongTrace, 1000.0, 1400.0, false, false},
                      Case{"gaps", TraceWithGaps},
                      Case{"scattered_xy", ScatteredXY, 0.0, 0.0, true, false},
                      Case{"bursts", Bursts, 0.0, 0.0, true, false}, Case{"edges", EdgeSpikes},
                      Case{"flat_stretches", FlatStretches, 0.0, 0.0, true, false},
                      Case{"pixel_noise", PixelNoise, 0.0, 0.0, true, false},
                      Case{"beyond_the_value_range", BeyondTheValueRange, 0.0, 0.0, true, false},
                      // Bars draw themselves, without lines.
                      Case{"dense_bars", DenseBars, 0.0, 0.0, true, true, false}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// What the program plotted reads back whole, however little of it is drawn.
TEST_F(UiTest, AReducedTraceReadsBackEveryPoint) {
    const std::vector<double> y = Trace(50000, 1234.5, 5);
    PlotWaveform(panel_, T_GRAPH, y.data(), 50000, VAL_DOUBLE, 2.0, 1.0, 10.0, 0.5, VAL_THIN_LINE,
                 0, 0, 1, kYellow);
    qarn::ui::testing::ReplotNow(panel_, T_GRAPH);
    const auto plots = qarn::ui::testing::Plots(panel_, T_GRAPH);
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0].y.size(), y.size());
    for (std::size_t i = 0; i < y.size(); i += 997) {
        EXPECT_EQ(plots[0].x[i], 10.0 + i * 0.5);
        EXPECT_EQ(plots[0].y[i], y[i] * 2.0 + 1.0);
    }
    EXPECT_LT(WidgetOf<QCustomPlot>(panel_, T_GRAPH)->graph(0)->dataCount(), 5000);
}

}  // namespace
}  // namespace uitest
