/*
 * Turns mouse positions, given in widget pixels, into new axis ranges. Zooming, panning and band
 * selection convert pixels through the axis' current range, set the new one, mark that axis in
 * `zoomed` and queue a replot. Dropping the zoom clears the mark and, on an axis that is not
 * autoscaled, puts the stored manual range back. The time axis has no view of its own: its range
 * is computed from the X axis.
 */
#include "platform/ui/graph_view.h"

#include <cmath>

#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

// A rubber band side narrower than this is a slip of the hand, not a range.
constexpr double kNarrowestBand = 5.0;

QRectF PlotArea(const Graph &graph) {
    return QRectF(graph.plot->axisRect()->rect());
}

void Zoomed(Graph &graph, int axis) {
    graph.zoomed[axis] = true;
}

}  // namespace

GraphRegion RegionAt(const Graph &graph, QPointF pixel) {
    // The QPointer turns null once the widget is destroyed, and each pixel conversion needs a live
    // plot.
    if (!graph.plot) return GraphRegion::Outside;
    const QRectF area = PlotArea(graph);
    const bool across = pixel.x() >= area.left() && pixel.x() <= area.right();
    const bool along = pixel.y() >= area.top() && pixel.y() <= area.bottom();
    if (across && along) return GraphRegion::Plot;
    // The strips reach to the widget's edge, but the corners, outside the plot area both ways,
    // count as Outside.
    if (across && pixel.y() > area.bottom()) return GraphRegion::XAxis;
    if (along && pixel.x() < area.left()) return GraphRegion::YAxis;
    if (across && pixel.y() < area.top() && graph.time_khz > 0.0) return GraphRegion::TimeAxis;
    return GraphRegion::Outside;
}

void ZoomAxes(Graph &graph, bool x, bool y, double factor, QPointF about) {
    // Written as !(factor > 0.0) so that NaN is refused along with zero and negatives.
    if (!graph.plot || !(factor > 0.0) || !std::isfinite(factor)) return;
    if (x) {
        // The coordinate under the pixel stays put: range 0..10 scaled by 0.5 about 2 becomes
        // 1..6.
        graph.plot->xAxis->scaleRange(factor, graph.plot->xAxis->pixelToCoord(about.x()));
        Zoomed(graph, VAL_XAXIS);
    }
    if (y) {
        graph.plot->yAxis->scaleRange(factor, graph.plot->yAxis->pixelToCoord(about.y()));
        Zoomed(graph, VAL_LEFT_YAXIS);
    }
    QueueReplot(graph);
}

void PanAxes(Graph &graph, bool x, bool y, QPointF from, QPointF to) {
    if (!graph.plot) return;
    QCPAxis *xAxis = graph.plot->xAxis;
    QCPAxis *yAxis = graph.plot->yAxis;
    if (x) {
        // Both pixels are converted before the range moves. On a linear axis 0..10, dragging 3 to
        // where 5 was shifts by -2, giving -2..8.
        xAxis->moveRange(xAxis->pixelToCoord(from.x()) - xAxis->pixelToCoord(to.x()));
        Zoomed(graph, VAL_XAXIS);
    }
    if (y) {
        yAxis->moveRange(yAxis->pixelToCoord(from.y()) - yAxis->pixelToCoord(to.y()));
        Zoomed(graph, VAL_LEFT_YAXIS);
    }
    QueueReplot(graph);
}

void ZoomToRect(Graph &graph, QRectF pixels) {
    if (!graph.plot) return;
    const QRectF band = pixels.normalized();
    QCPAxis *xAxis = graph.plot->xAxis;
    QCPAxis *yAxis = graph.plot->yAxis;
    if (band.width() >= kNarrowestBand) {
        xAxis->setRange(xAxis->pixelToCoord(band.left()), xAxis->pixelToCoord(band.right()));
        Zoomed(graph, VAL_XAXIS);
    }
    if (band.height() >= kNarrowestBand) {
        // Pixel rows grow downward, so the band's bottom gives the first bound.
        yAxis->setRange(yAxis->pixelToCoord(band.bottom()), yAxis->pixelToCoord(band.top()));
        Zoomed(graph, VAL_LEFT_YAXIS);
    }
    QueueReplot(graph);
}

void DropZoom(Graph &graph, int axis) {
    if (!graph.plot || !graph.zoomed[axis]) return;
    graph.zoomed[axis] = false;
    // An autoscaled axis comes back at the next replot.
    if (!graph.autoscale[axis]) AxisOf(graph, axis)->setRange(graph.manual[axis]);
}

void ResetView(Graph &graph) {
    DropZoom(graph, VAL_XAXIS);
    DropZoom(graph, VAL_LEFT_YAXIS);
    // DropZoom queues nothing itself; one replot serves both axes.
    if (graph.plot) QueueReplot(graph);
}

void SetTimeAxis(Graph &graph, double khz) {
    graph.time_khz = khz;
    QCPAxis *top = graph.plot->xAxis2;
    top->setVisible(khz > 0.0);
    top->setTickLabels(true);
    top->setLabel(QStringLiteral("Время, мс"));
    SyncTimeAxis(graph);
    QueueReplot(graph);
}

void SyncTimeAxis(Graph &graph) {
    if (!graph.plot || !(graph.time_khz > 0.0)) return;
    const QCPRange samples = graph.plot->xAxis->range();
    // Samples divided by kHz are milliseconds: sample 5000 at 50 kHz lies at 100 ms.
    graph.plot->xAxis2->setRange(samples.lower / graph.time_khz, samples.upper / graph.time_khz);
}

}  // namespace qarn::ui
