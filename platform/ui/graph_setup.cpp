// A graph control's axes, grid, background and legend, and when it is redrawn.
#include <QSharedPointer>

#include "platform/ui/division_ticker.h"
#include "platform/ui/graph_cursors.h"
#include "platform/ui/graph_mouse.h"
#include "platform/ui/graph_state.h"
#include "platform/ui/graph_view.h"
#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

QColor Rgb(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

// Expects a live plot, and wires it so that each replot first brings the scaling and the read-out
// up to date.
std::shared_ptr<Graph> MakeGraph(QCustomPlot *plot) {
    auto graph = std::make_shared<Graph>();
    graph->plot = plot;
    // Only named plots go into the legend (SetPlotAttribute adds them).
    plot->setAutoAddPlottableToLegend(false);
    plot->setPlottingHint(QCP::phFastPolylines, true);
    plot->setNotAntialiasedElements(QCP::aePlottables);
    plot->legend->setVisible(false);
    // Inset 0 is the legend, which QCustomPlot puts there itself.
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    SetGridColor(*graph, graph->grid_color);
    SetBackground(*graph, graph->background);

    // Autoscaled axes follow the data at every replot, however the replot was asked for.
    std::weak_ptr<Graph> weak = graph;
    QObject::connect(plot, &QCustomPlot::beforeReplot, plot, [weak] {
        if (auto g = weak.lock()) {
            ApplyAutoscale(*g);
            RefreshReadout(*g);
        }
    });
    QObject::connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), plot,
                     [weak](const QCPRange &) {
                         // Zooming, panning and autoscaling all end in a range change, so the time
                         // axis follows X from this one place.
                         if (auto g = weak.lock()) SyncTimeAxis(*g);
                     });
    WatchGraphInput(graph);
    return graph;
}

// With no plots the axes keep their last range. The true passed to rescale leaves hidden plots out
// of the calculation.
void ApplyAutoscale(Graph &graph) {
    if (!graph.plot || graph.plots.empty()) return;
    // An axis a person zoomed keeps that view.
    if (graph.autoscale[VAL_XAXIS] && !graph.zoomed[VAL_XAXIS]) graph.plot->xAxis->rescale(true);
    if (graph.autoscale[VAL_LEFT_YAXIS] && !graph.zoomed[VAL_LEFT_YAXIS])
        graph.plot->yAxis->rescale(true);
}

void SetDivisions(Graph &graph, int divisions) {
    graph.divisions = divisions;
    // The ticker is replaced as a whole, so going back to VAL_AUTO leaves nothing of the fixed
    // divisions behind.
    if (divisions == VAL_AUTO)
        graph.plot->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    else
        graph.plot->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new DivisionTicker(divisions)));
}

void SetGridColor(Graph &graph, int rgb) {
    graph.grid_color = rgb;
    for (QCPAxis *axis : {graph.plot->xAxis, graph.plot->yAxis}) {
        // The pen is copied and only its colour changed, so the grid keeps its width and dash
        // style. No replot is queued here.
        QPen pen = axis->grid()->pen();
        pen.setColor(Rgb(rgb));
        axis->grid()->setPen(pen);
    }
}

void SetBackground(Graph &graph, int rgb) {
    graph.background = rgb;
    graph.plot->axisRect()->setBackground(QBrush(Rgb(rgb)));
}

// Queued replots merge: several calls before control returns to the event loop cost one redraw.
void QueueReplot(Graph &graph) {
    graph.plot->replot(QCustomPlot::rpQueuedReplot);
}

// A null result means the graph has no such axis; callers test for it before using the number as
// an index.
QCPAxis *AxisOf(Graph &graph, int axis) {
    if (axis == VAL_XAXIS) return graph.plot->xAxis;
    if (axis == VAL_LEFT_YAXIS) return graph.plot->yAxis;
    return nullptr;
}

}  // namespace qarn::ui
