/*
 * Turns pixel positions on a plot into data points, snaps the two cursors to samples, and writes
 * the read-out as text. PlaceCursor, ClearCursors, SetHover and ClearHover follow one path: they
 * change the state kept in Graph, ShowItems rebuilds the overlay items from it, and a replot is
 * queued. RefreshReadout takes the same path without queuing, since it runs while a replot is
 * starting. ReadoutText reads the state alone, so the box on the plot and the description in
 * DescribeGraph say the same thing.
 */
#include "platform/ui/graph_cursors.h"

#include <cmath>
#include <limits>

#include "platform/ui/cursor_math.h"
#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

const QColor kCursorColor[2] = {QColor(0x00, 0xC8, 0xFF), QColor(0xFF, 0x8C, 0x00)};

// The rank is a position in the iteration order of graph.plots, not a handle. With handles 5, 8
// and 9, rank 1 is the trace of handle 8. New plots get new handles, so a cursor holding a rank
// finds its trace again after a delete and replot, where a stored handle would not.
const QCPGraphDataContainer *TraceAt(const Graph &graph, int rank) {
    int r = 0;
    for (const auto &[handle, plot] : graph.plots)
        if (r++ == rank) return &plot.graph->AllPoints();
    return nullptr;
}

QCPGraphDataContainer::const_iterator Nearest(const QCPGraphDataContainer &points, double x) {
    return NearestByKey(points.constBegin(), points.constEnd(), x,
                        [](const QCPGraphData &p) { return p.key; });
}

QString AxisName(const QCPAxis *axis, const char *fallback) {
    return axis->label().isEmpty() ? QString::fromLatin1(fallback) : axis->label();
}

// "Отсчеты 120 (1.2 мс) · Коды АЦП 45"
QString PointText(const Graph &graph, double x, double y) {
    QString text = AxisName(graph.plot->xAxis, "x") + QLatin1Char(' ') + ReadoutNumber(x);
    // Samples divided by samples per millisecond give milliseconds: at time_khz 100, x = 120 reads
    // as 1.2. A rate of zero leaves the time out and avoids the division.
    if (graph.time_khz > 0.0)
        text += QStringLiteral(" (%1 мс)").arg(ReadoutNumber(x / graph.time_khz));
    return text + QStringLiteral(" · ") + AxisName(graph.plot->yAxis, "y") + QLatin1Char(' ') +
           ReadoutNumber(y);
}

// Makes sense only with both cursors shown; ReadoutText checks that before calling.
QString DifferenceText(const Graph &graph) {
    const GraphCursor &a = graph.cursor[0];
    const GraphCursor &b = graph.cursor[1];
    const CursorDifference d = Difference(a.x, a.y, b.x, b.y);
    QString text = QStringLiteral("Δx %1 · Δy %2").arg(ReadoutNumber(d.dx), ReadoutNumber(d.dy));
    if (d.inverse_defined) text += QStringLiteral(" · 1/Δx %1").arg(ReadoutNumber(d.inverse));
    if (graph.time_khz > 0.0) {
        // The y arguments are zeros because only dx and its inverse are read from this result.
        // Cursors 200 samples apart at 100 kHz are 2 ms apart, and the inverse is 0.5 kHz.
        const CursorDifference t = Difference(a.x / graph.time_khz, 0.0, b.x / graph.time_khz, 0.0);
        text += QStringLiteral(" · Δt %1 мс").arg(ReadoutNumber(t.dx));
        // Milliseconds make kilohertz.
        if (t.inverse_defined)
            text += QStringLiteral(" · 1/Δt %1 кГц").arg(ReadoutNumber(t.inverse));
    }
    return text;
}

// Creates the items on first need and does nothing on later calls. The plot owns them once they
// are constructed; Graph only keeps the pointers.
void EnsureItems(Graph &graph) {
    QCustomPlot *plot = graph.plot;
    if (!graph.readout) {
        auto *text = new QCPItemText(plot);
        text->setLayer(QStringLiteral("overlay"));
        // A position given as fractions of the axis rectangle stays in its corner while the axes
        // are zoomed or panned.
        text->position->setType(QCPItemPosition::ptAxisRectRatio);
        // Bottom left: the legend has the top right.
        text->position->setCoords(0.01, 0.98);
        text->setPositionAlignment(Qt::AlignBottom | Qt::AlignLeft);
        text->setTextAlignment(Qt::AlignLeft);
        text->setPadding(QMargins(4, 2, 4, 2));
        text->setBrush(QBrush(QColor(255, 255, 255, 215)));
        text->setPen(QPen(QColor(90, 90, 90)));
        text->setColor(Qt::black);
        text->setVisible(false);
        graph.readout = text;
    }
    for (int i = 0; i < 2; ++i) {
        if (graph.marks[i]) continue;
        // The tracer is not bound to a QCPGraph. ShowItems gives it plot coordinates, so a cursor
        // can also stand away from any trace.
        auto *mark = new QCPItemTracer(plot);
        mark->setLayer(QStringLiteral("overlay"));
        mark->setStyle(QCPItemTracer::tsCrosshair);
        mark->setPen(QPen(kCursorColor[i], 1, Qt::DashLine));
        mark->setVisible(false);
        graph.marks[i] = mark;
    }
}

void ShowItems(Graph &graph) {
    EnsureItems(graph);
    for (int i = 0; i < 2; ++i) {
        const GraphCursor &c = graph.cursor[i];
        graph.marks[i]->setVisible(c.shown);
        if (c.shown) graph.marks[i]->position->setCoords(c.x, c.y);
    }
    const QString text = ReadoutText(graph);
    graph.readout->setText(text);
    // Hidden when empty, otherwise the padding and border would still draw a small empty box.
    graph.readout->setVisible(!text.isEmpty());
}

}  // namespace

QString ReadoutNumber(double value) {
    if (!std::isfinite(value)) return QStringLiteral("—");
    // Values a few ulps from zero come from differences of equal numbers.
    if (std::abs(value) < 1e-12) return QStringLiteral("0");
    // Six significant digits, and the true minus sign replaces the hyphen in the exponent too:
    // -0.00001234 becomes −1.234e−05.
    return QString::number(value, 'g', 6).replace(QLatin1Char('-'), QChar(0x2212));
}

// Each trace offers its sample nearest in x, and the one with the least vertical distance in
// pixels wins. For a click at height 80 and samples at 40 and 90, the distances are 40 and 10, so
// the second trace is taken. On a tie the earlier trace stays.
void PlaceCursor(Graph &graph, int which, QPointF pixel) {
    if (!graph.plot || which < 0 || which > 1) return;
    const double x = graph.plot->xAxis->pixelToCoord(pixel.x());
    // The fallback when no trace has a finite sample to offer: the cursor stays exactly where it
    // was put, and trace -1 tells RefreshReadout to leave it there.
    GraphCursor cursor{true, x, graph.plot->yAxis->pixelToCoord(pixel.y()), -1};
    // On the trace that passes nearest to the point, at its nearest sample.
    double best = std::numeric_limits<double>::infinity();
    int rank = 0;
    for (const auto &[handle, plot] : graph.plots) {
        const QCPGraphDataContainer &points = plot.graph->AllPoints();
        const auto p = Nearest(points, x);
        if (p != points.constEnd() && std::isfinite(p->value)) {
            const double off = std::abs(graph.plot->yAxis->coordToPixel(p->value) - pixel.y());
            if (off < best) {
                best = off;
                cursor = GraphCursor{true, p->key, p->value, rank};
            }
        }
        // Counts skipped traces as well, so that the rank means the same in TraceAt.
        ++rank;
    }
    graph.cursor[which] = cursor;
    ShowItems(graph);
    QueueReplot(graph);
}

void ClearCursors(Graph &graph) {
    graph.cursor[0] = GraphCursor{};
    graph.cursor[1] = GraphCursor{};
    if (!graph.plot) return;
    ShowItems(graph);
    QueueReplot(graph);
}

void SetHover(Graph &graph, QPointF pixel) {
    if (!graph.plot) return;
    // The hover is kept as finished text, not as a position, so later replots repeat it until the
    // next SetHover or ClearHover.
    graph.hover = PointText(graph, graph.plot->xAxis->pixelToCoord(pixel.x()),
                            graph.plot->yAxis->pixelToCoord(pixel.y()));
    ShowItems(graph);
    QueueReplot(graph);
}

void ClearHover(Graph &graph) {
    // Mouse moves outside the plot area call this again and again; without the early return each
    // one would queue a replot.
    if (graph.hover.isEmpty() || !graph.plot) return;
    graph.hover.clear();
    ShowItems(graph);
    QueueReplot(graph);
}

// Called from the beforeReplot handler, so it must not queue a replot itself: each redraw would
// then ask for the next one without end.
void RefreshReadout(Graph &graph) {
    if (!graph.plot) return;
    for (GraphCursor &c : graph.cursor) {
        if (!c.shown || c.trace < 0) continue;
        const QCPGraphDataContainer *points = TraceAt(graph, c.trace);
        // While its trace is away (between a deletion and the new plots) it stays put.
        if (points == nullptr || points->isEmpty()) continue;
        const auto p = Nearest(*points, c.x);
        // The snapped key replaces the old x, so the next refresh starts from it. A cursor at 120
        // over new samples 50 apart, at 100 and 150, moves to 100.
        c.x = p->key;
        c.y = p->value;
    }
    // A graph that was never hovered or marked gets no overlay items.
    if (graph.readout || graph.cursor[0].shown || graph.cursor[1].shown) ShowItems(graph);
}

QString ReadoutText(const Graph &graph) {
    if (!graph.plot) return QString();
    QStringList lines;
    if (!graph.hover.isEmpty()) lines << graph.hover;
    for (int i = 0; i < 2; ++i) {
        const GraphCursor &c = graph.cursor[i];
        if (c.shown) lines << QStringLiteral("К%1: ").arg(i + 1) + PointText(graph, c.x, c.y);
    }
    if (graph.cursor[0].shown && graph.cursor[1].shown) lines << DifferenceText(graph);
    return lines.join(QLatin1Char('\n'));
}

QString DescribeGraph(const Graph &graph) {
    if (!graph.plot) return QString();
    QStringList parts;
    QStringList names;
    int points = 0;
    for (const auto &[handle, plot] : graph.plots) {
        if (!plot.graph->name().isEmpty()) names << plot.graph->name();
        points += plot.graph->AllPoints().size();
    }
    if (graph.plots.empty())
        parts << QStringLiteral("Кривых нет.");
    else
        parts << QStringLiteral("Кривых: %1%2, точек: %3.")
                     .arg(graph.plots.size())
                     .arg(names.isEmpty() ? QString()
                                          : QStringLiteral(" (") +
                                                names.join(QStringLiteral(", ")) + QLatin1Char(')'))
                     .arg(points);
    const QCPAxis *axes[2] = {graph.plot->xAxis, graph.plot->yAxis};
    const char *letters[2] = {"X", "Y"};
    // Index 0 is X and 1 is Y. The zoomed array is indexed elsewhere by VAL_XAXIS and
    // VAL_LEFT_YAXIS, so this loop relies on those constants having the same values.
    for (int a = 0; a < 2; ++a) {
        const QCPRange range = axes[a]->range();
        parts << QStringLiteral("Ось %1 «%2»: от %3 до %4%5.")
                     .arg(
                         QLatin1String(letters[a]), AxisName(axes[a], letters[a]),
                         ReadoutNumber(range.lower), ReadoutNumber(range.upper),
                         graph.zoomed[a] ? QStringLiteral(", масштаб изменён вручную") : QString());
    }
    const QString readout = ReadoutText(graph);
    if (!readout.isEmpty()) parts << readout;
    return parts.join(QLatin1Char(' '));
}

}  // namespace qarn::ui
