// One redraw as the program does it after a run or a load (DrawGraphScreen, DrawCtrl and
// the graph's replot, on the main panel of the real panel file, offscreen), for the
// largest blocks of each view, beside the plot library alone: a bare plot of the same
// size and look, given the same points ready made, autoscaled and replotted. For the
// waveforms also beside the bare plot given only the points the toolkit hands it, which
// is the drawing itself. Paired rounds; min / median / max of each and of the ratio.
// Usage: display_redraw_bench [ROUNDS, default 7] [VIEW: waveform, channels, spectrum or
// histogram; default all]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "analysis/statistics_view.h"
#include "app/callback_table.h"
#include "app/startup_buffers.h"
#include "bench/paired_rounds.h"
#include "display/draw_ctrl.h"
#include "display/graph_screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace {

constexpr int kCalls = 5;  // redraws a round, each side
constexpr int kChannelColor[8] = {0xFFFF00, 0xFFFFFF, 0x00FF00, 0xFF00FF,
                                  0xFF0000, 0x0000FF, 0xC0C0C0, 0x000000};

QColor Rgb(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QCustomPlot *MainGraph() {
    return qobject_cast<QCustomPlot *>(qarn::ui::testing::Widget(ManualPanelHandle, MAIN_GRAPH));
}

bool Prepare() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qarn::ui::testing::EnableTesting(true);
    RegisterProgramCallbacks();
    if (!AllocateBuffers()) return false;
    ManualPanelHandle = LoadPanel(0, QARN_PANEL_FILE, MAIN_PANEL);
    if (ManualPanelHandle <= 0) return false;
    DisplayPanel(ManualPanelHandle);
    return MainGraph() != nullptr;
}

// A block of `channels` channels of `points` frames: a tone with harmonics and a little
// noise per channel, as a module would give.
void PutBlock(int channels, int points) {
    for (int j = 0; j < 8; ++j) {
        DrawChanOn[j] = j < channels ? 1 : 0;
        DrawGain[j] = 0;
    }
    unsigned noise = 12345;
    for (int i = 0; i < points; ++i) {
        for (int k = 0; k < channels; ++k) {
            noise = noise * 1103515245u + 12345u;
            const double t = i * (0.01 + 0.003 * k);
            const double v = 1200 * std::sin(t) + 100 * std::sin(3 * t) + ((noise >> 16) % 9) - 4.0;
            Data[i * channels + k] = static_cast<std::int16_t>(std::lround(v));
        }
    }
    DataOn = 1;
    DataNch = channels;
    DataNPoints = points;
}

void ShowView(int view, int allChannels) {
    GraphType = view;
    AllChanDraw = allChannels;
    SoftChannel = 0;
    for (int g = 0; g < 3; ++g) AutoScaleX[g] = AutoScaleY[g] = 1;
}

void OurRedraw() {
    DrawGraphScreen();
    DrawCtrl();
    qarn::ui::testing::ReplotNow(ManualPanelHandle, MAIN_GRAPH);
}

// The plot library alone, set up as the toolkit sets up its graph, at the same size and
// in the same colours as the main graph shows now.
struct BarePlot {
    QCustomPlot plot;
    explicit BarePlot(const QCustomPlot &like) {
        plot.setPlottingHint(QCP::phFastPolylines, true);
        plot.setNotAntialiasedElements(QCP::aePlottables);
        plot.axisRect()->setBackground(like.axisRect()->backgroundBrush());
        for (auto [axis, from] :
             {std::pair{plot.xAxis, like.xAxis}, std::pair{plot.yAxis, like.yAxis}}) {
            axis->grid()->setPen(from->grid()->pen());
            axis->setLabel(from->label());
        }
        plot.legend->setVisible(like.legend->visible());
        plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
        plot.resize(like.size());
        plot.show();
    }
};

// Sets of points, one a graph, and the style to draw them in.
struct Traces {
    std::vector<QVector<QCPGraphData>> points;
    std::vector<int> colors;
    bool impulses = false;
};

// The points of the graphs the toolkit holds now: all plotted, or only those it drew.
Traces TracesOf(bool drawn) {
    Traces t;
    const QCustomPlot *main = MainGraph();
    const std::vector<qarn::ui::testing::PlotInfo> plots =
        qarn::ui::testing::Plots(ManualPanelHandle, MAIN_GRAPH);
    for (int g = 0; g < main->graphCount(); ++g) {
        QVector<QCPGraphData> points;
        if (drawn) {
            const QCPGraphDataContainer &d = *main->graph(g)->data();
            for (auto p = d.constBegin(); p != d.constEnd(); ++p) points.append(*p);
        } else {
            for (std::size_t i = 0; i < plots[g].x.size(); ++i)
                points.append(QCPGraphData(plots[g].x[i], plots[g].y[i]));
        }
        t.points.push_back(points);
        t.colors.push_back(plots[g].color);
        t.impulses = t.impulses || plots[g].style == VAL_VERTICAL_BAR;
    }
    return t;
}

void BareRedraw(BarePlot &bare, const Traces &t) {
    QCustomPlot &plot = bare.plot;
    plot.clearGraphs();
    for (std::size_t g = 0; g < t.points.size(); ++g) {
        QCPGraph *graph = new QCPGraph(plot.xAxis, plot.yAxis);
        graph->setPen(QPen(Rgb(t.colors[g]), 1));
        graph->setAntialiased(false);
        graph->setLineStyle(t.impulses ? QCPGraph::lsImpulse : QCPGraph::lsLine);
        graph->setName(QString("Ch%1").arg(g + 1));
        graph->data()->set(t.points[g], true);
    }
    plot.rescaleAxes(true);
    plot.replot(QCustomPlot::rpImmediateRefresh);
}

// The library's own bars for the histogram's ten points, a fifth of their spacing apart.
void BareBars(BarePlot &bare, const Traces &t) {
    QCustomPlot &plot = bare.plot;
    plot.clearPlottables();
    QCPBars *bars = new QCPBars(plot.xAxis, plot.yAxis);
    bars->setPen(QPen(Rgb(t.colors[0]), 1));
    bars->setBrush(Rgb(t.colors[0]));
    bars->setAntialiased(false);
    const QVector<QCPGraphData> &p = t.points[0];
    QVector<double> keys, values;
    for (const QCPGraphData &d : p) {
        keys.append(d.key);
        values.append(d.value);
    }
    bars->setWidth(p.size() > 1 ? 0.8 * (p[1].key - p[0].key) : 1.0);
    bars->setData(keys, values, true);
    plot.rescaleAxes(true);
    plot.replot(QCustomPlot::rpImmediateRefresh);
}

void Compare(const char *name, const char *referenceName, int rounds,
             const std::function<void()> &ours, const std::function<void()> &reference) {
    ours();
    reference();
    bench::Pairs pairs;
    // The first of the two takes turns.
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            const double o = bench::SecondsPerCall(kCalls, ours);
            pairs.Add(o, bench::SecondsPerCall(kCalls, reference));
        } else {
            const double ref = bench::SecondsPerCall(kCalls, reference);
            pairs.Add(bench::SecondsPerCall(kCalls, ours), ref);
        }
    }
    bench::Print(name, referenceName, pairs, 1e3, "ms");
}

void Waveforms(int rounds, const char *name, int channels, int points) {
    PutBlock(channels, points);
    ShowView(0, channels > 1 ? 1 : 0);
    OurRedraw();
    BarePlot bare(*MainGraph());
    const Traces all = TracesOf(false);
    const Traces drawn = TracesOf(true);
    Compare(name, "library, all points", rounds, OurRedraw, [&] { BareRedraw(bare, all); });
    Compare(name, "library, points drawn", rounds, OurRedraw, [&] { BareRedraw(bare, drawn); });
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::string only = argc > 2 ? argv[2] : "";
    if (rounds < 5) {
        std::fprintf(stderr, "usage: display_redraw_bench [ROUNDS >= 5] [VIEW]\n");
        return 2;
    }
    auto wanted = [&](const char *view) { return only.empty() || only == view; };
    // The toolkit makes the application, with the program's font, when the panel loads.
    if (!Prepare()) {
        std::fprintf(stderr, "the panel did not load\n");
        return 1;
    }
    const QSize size = MainGraph()->size();
    std::printf("one redraw, graph %d x %d, %d paired rounds of %d redraws; min / median / max\n",
                size.width(), size.height(), rounds, kCalls);

    if (wanted("waveform")) Waveforms(rounds, "waveform 200,000", 1, 200000);
    if (wanted("channels")) Waveforms(rounds, "all channels 8 x 125,000", 8, 125000);

    if (wanted("spectrum")) {
        PutBlock(1, 100000);
        ShowView(1, 0);
        OurRedraw();
        BarePlot bare(*MainGraph());
        const Traces all = TracesOf(false);
        Compare("spectrum 100,000", "library, impulses", rounds, OurRedraw,
                [&] { BareRedraw(bare, all); });
    }

    if (wanted("histogram")) {
        PutBlock(1, 200000);
        ShowView(2, 0);
        OurRedraw();
        BarePlot bare(*MainGraph());
        const Traces bars = TracesOf(false);
        Compare("histogram 200,000", "library, its bars", rounds, OurRedraw,
                [&] { BareBars(bare, bars); });
        // The histogram itself: DrawHyst and the bar plot, on the codes the view leaves in
        // DataDouble.
        auto hyst = [] {
            DeleteGraphPlot(ManualPanelHandle, MAIN_GRAPH, VAL_ALL_PLOTS, VAL_DELAYED_DRAW);
            DrawHyst(ManualPanelHandle, MAIN_GRAPH, DataDouble, DataNPoints);
            qarn::ui::testing::ReplotNow(ManualPanelHandle, MAIN_GRAPH);
        };
        Compare("DrawHyst + bars 200,000", "library, its bars", rounds, hyst,
                [&] { BareBars(bare, bars); });
    }
    return 0;
}
