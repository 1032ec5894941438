// The graph entry points: plots, their legends, axis scaling.
#include <algorithm>
#include <cmath>

#include "platform/ui/bar_graph.h"
#include "platform/ui/graph_state.h"
#include "platform/ui/graph_view.h"
#include "platform/ui/panel_table.h"
#include "platform/ui/plot_data.h"
#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

// Writes *graph only on success. The pointer is borrowed from the control, so it is good for the
// current call and not for keeping.
int ResolveGraph(int panel, int control, Graph **graph) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    if (c->kind != Kind::Graph || !c->graph || !c->graph->plot) return UIE_BAD_VALUE_KIND;
    *graph = c->graph.get();
    return UIE_NO_ERROR;
}

// A null y is accepted when count is 0, which makes an empty plot. The plotting calls run this
// before TakeSpare, so a refused call does not use up a spare array.
int CheckPlotArgs(int count, const void *y, int yType, int style, int color) {
    if (count < 0 || (count > 0 && y == nullptr) || !IsDataType(yType)) return UIE_BAD_VALUE_KIND;
    if (style != VAL_THIN_LINE && style != VAL_SCATTER && style != VAL_VERTICAL_BAR)
        return UIE_BAD_VALUE_KIND;
    if (color < 0 || color > 0xFFFFFF) return UIE_BAD_VALUE_KIND;
    return UIE_NO_ERROR;
}

// The legend shows as soon as one plot has a name and goes away with the last named one, so no
// empty frame is left on the graph.
void UpdateLegend(Graph &graph) {
    bool named = false;
    for (const auto &[handle, plot] : graph.plots) named = named || !plot.graph->name().isEmpty();
    graph.plot->legend->setVisible(named);
}

constexpr std::size_t kSpareLimit = 16;
constexpr double kMarkerPixels = 7.0;

// The storage of a deleted plot, or a new one.
QVector<QCPGraphData> TakeSpare(Graph &graph) {
    // The most recently stored array comes back first. It still holds the deleted plot's points,
    // and the callers pass it straight to the functions that build the new ones.
    if (graph.spare.empty()) return {};
    QVector<QCPGraphData> storage = std::move(graph.spare.back());
    graph.spare.pop_back();
    return storage;
}

// Once the graph is gone, the points' storage is ours alone again and can be reused.
void Remove(Graph &graph, Plot &plot) {
    // This deletes the TraceGraph, so plot.graph dangles afterwards. The caller must erase the
    // entry from graph.plots before anything walks the map again.
    graph.plot->removeGraph(plot.graph);
    // Copies of a QVector share one buffer, and writing to a shared one copies it first, hence the
    // removal above comes before the reuse. Beyond kSpareLimit the points are simply freed with
    // their map entry.
    if (graph.spare.size() < kSpareLimit) graph.spare.push_back(std::move(plot.points));
}

// The sorted flag is the caller's word that the keys do not fall from one point to the next; it is
// passed on to SetPoints unchecked.
int AddPlot(Graph &graph, const QVector<QCPGraphData> &points, bool sorted, int style, int color) {
    QCustomPlot *plot = graph.plot;
    // Constructing the graph on the plot's axes registers it with the plot, which owns it from
    // then on.
    TraceGraph *g = style == VAL_VERTICAL_BAR ? new BarGraph(plot->xAxis, plot->yAxis)
                                              : new TraceGraph(plot->xAxis, plot->yAxis);
    // The colour is packed as 0xRRGGBB: 0xFF8C00 gives 255, 140 and 0.
    g->setPen(QPen(QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF), 1));
    if (style == VAL_SCATTER) {
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kMarkerPixels));
    } else {
        g->setLineStyle(QCPGraph::lsLine);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    }
    g->setAdaptiveSampling(true);
    g->setAntialiased(false);
    g->setAntialiasedFill(false);
    g->setAntialiasedScatters(false);
    g->SetPoints(points, sorted);

    // Handles count upwards, so the number of a deleted plot is not given to a new one and a stale
    // handle ends in UIE_BAD_PLOT.
    const int handle = ++graph.last_plot;
    // Storing the points shares their buffer instead of copying it. This entry is what lets Remove
    // recover the storage later.
    graph.plots[handle] = Plot{style, color, g, points};
    QueueReplot(graph);
    return handle;
}

}  // namespace

}  // namespace qarn::ui

using namespace qarn::ui;

int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max) {
    Graph *graph = nullptr;
    if (int rc = ResolveGraph(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    // Besides finding the axis, this refuses other axis numbers before they index the per-axis
    // arrays below.
    QCPAxis *target = AxisOf(*graph, axis);
    if (target == nullptr) return UIE_BAD_VALUE_KIND;
    if (mode != VAL_AUTOSCALE && mode != VAL_MANUAL) return UIE_BAD_VALUE_KIND;
    if (mode == VAL_MANUAL && (!std::isfinite(min) || !std::isfinite(max))) return UIE_BAD_VALUE_KIND;
    // The program sets the same scaling after every redraw: a person's view of the axis
    // stays until the scaling is another one.
    const bool same = mode == VAL_AUTOSCALE ? graph->autoscale[axis]
                                            : !graph->autoscale[axis] && min == graph->asked_min[axis] &&
                                                  max == graph->asked_max[axis];
    // The comparison uses the limits as they were asked for, not the axis range. A request for 10
    // to 0 leaves the axis at 0 to 10, so comparing with the range would make each repeat look new
    // and throw away the person's zoom.
    if (same && graph->zoomed[axis]) return UIE_NO_ERROR;
    graph->zoomed[axis] = false;
    if (mode == VAL_AUTOSCALE) {
        graph->autoscale[axis] = true;
    } else {
        graph->autoscale[axis] = false;
        graph->asked_min[axis] = min;
        graph->asked_max[axis] = max;
        // Passed as given: the axis orders a reversed range and keeps its old one for an
        // empty range.
        target->setRange(min, max);
        // Read back after setRange, so it holds what the axis made of the request: 10 to 0 is kept
        // as 0 to 10.
        graph->manual[axis] = target->range();
    }
    QueueReplot(*graph);
    return UIE_NO_ERROR;
}

int GetAxisScalingMode(int panel, int control, int axis, int *mode, double *min, double *max) {
    Graph *graph = nullptr;
    if (int rc = ResolveGraph(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    QCPAxis *target = AxisOf(*graph, axis);
    if (target == nullptr) return UIE_BAD_VALUE_KIND;
    // A replot may be queued but not yet run, so autoscaling is done now; this query can therefore
    // change the axis ranges. On an axis a person has zoomed, the limits are those of the zoom
    // while the mode is still the program's.
    ApplyAutoscale(*graph);  // what the next replot shows
    if (mode != nullptr) *mode = graph->autoscale[axis] ? VAL_AUTOSCALE : VAL_MANUAL;
    if (min != nullptr) *min = target->range().lower;
    if (max != nullptr) *max = target->range().upper;
    return UIE_NO_ERROR;
}

// Point style, line style and point frequency have a single rendering here: every point,
// no markers, a solid line.
int PlotWaveform(int panel, int control, const void *y, int count, int yType, double yGain,
                 double yOffset, double x0, double dx, int plotStyle, int, int, int, int color) {
    Graph *graph = nullptr;
    if (int rc = ResolveGraph(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    if (int rc = CheckPlotArgs(count, y, yType, plotStyle, color); rc != UIE_NO_ERROR) return rc;
    // A NaN or infinite start or step would spoil the keys, and unlike PlotXY this path does not
    // filter them.
    if (!std::isfinite(x0) || !std::isfinite(dx)) return UIE_BAD_VALUE_KIND;
    QVector<QCPGraphData> points =
        WaveformPoints(TakeSpare(*graph), y, count, yType, yGain, yOffset, x0, dx);
    // A negative step gives falling keys, such as 10, 8, 6 for a start of 10 and a step of -2.
    // Reversed they rise, which is what passing true for sorted promises.
    if (dx < 0.0) std::reverse(points.begin(), points.end());
    return AddPlot(*graph, points, true, plotStyle, color);
}

int PlotXY(int panel, int control, const void *x, const void *y, int count, int xType, int yType,
           int plotStyle, int, int, int, int color) {
    Graph *graph = nullptr;
    if (int rc = ResolveGraph(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    if (int rc = CheckPlotArgs(count, y, yType, plotStyle, color); rc != UIE_NO_ERROR) return rc;
    if ((count > 0 && x == nullptr) || !IsDataType(xType)) return UIE_BAD_VALUE_KIND;
    QVector<QCPGraphData> points = XYPoints(TakeSpare(*graph), x, y, count, xType, yType);
    // A point without a place on the key axis cannot be drawn, nor sorted.
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const QCPGraphData &p) { return std::isnan(p.key); }),
                 points.end());
    // One linear pass finds out whether the keys already rise. It has to follow the NaN removal,
    // because comparisons with NaN are false both ways and the answer would mean nothing.
    const bool sorted =
        std::is_sorted(points.begin(), points.end(), qcpLessThanSortKey<QCPGraphData>);
    return AddPlot(*graph, points, sorted, plotStyle, color);
}

int DeleteGraphPlot(int panel, int control, int plot, int refresh) {
    Graph *graph = nullptr;
    if (int rc = ResolveGraph(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    // Checked before anything is removed, so a bad refresh value leaves the graph as it was.
    if (refresh != VAL_DELAYED_DRAW && refresh != VAL_IMMEDIATE_DRAW) return UIE_BAD_VALUE_KIND;
    if (plot == VAL_ALL_PLOTS) {
        // Remove leaves the entries in place, which keeps this loop valid; the clear that follows
        // drops them all. With no plots on the graph this still succeeds.
        for (auto &[handle, p] : graph->plots) Remove(*graph, p);
        graph->plots.clear();
    } else {
        auto it = graph->plots.find(plot);
        if (it == graph->plots.end()) return UIE_BAD_PLOT;
        Remove(*graph, it->second);
        graph->plots.erase(it);
    }
    UpdateLegend(*graph);
    // An immediate draw is finished when the call returns. A delayed one waits for the event loop,
    // so a delete followed by new plots is drawn once.
    if (refresh == VAL_IMMEDIATE_DRAW)
        graph->plot->replot();
    else
        QueueReplot(*graph);
    return UIE_NO_ERROR;
}

int SetPlotAttribute(int panel, int control, int plot, int attribute, const char *value) {
    Graph *graph = nullptr;
    if (int rc = ResolveGraph(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    auto it = graph->plots.find(plot);
    if (it == graph->plots.end()) return UIE_BAD_PLOT;
    if (attribute != ATTR_PLOT_LG_TEXT) return UIE_BAD_ATTRIBUTE;
    // Null is refused, while an empty string is a valid name that takes the plot out of the
    // legend.
    if (value == nullptr) return UIE_BAD_VALUE_KIND;
    TraceGraph *g = it->second.graph;
    g->setName(QString::fromUtf8(value));
    if (g->name().isEmpty())
        g->removeFromLegend();
    else
        g->addToLegend();  // a plot already listed keeps its place
    UpdateLegend(*graph);
    QueueReplot(*graph);
    return UIE_NO_ERROR;
}
