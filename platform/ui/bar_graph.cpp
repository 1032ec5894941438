/*
 * Draws a trace as vertical bars standing on the lower end of the visible value range, and widens
 * the autoscaled ranges so that the bars fit. The visible points, counted on each draw, decide the
 * style: up to kSparseBars they become rectangles, beyond that one line per pixel column. The
 * constructor's lower bound on drawn points belongs to the same threshold, so the two must change
 * together. Key autoscaling works on AllPoints(), while drawing works on mDataContainer.
 */
#include "platform/ui/bar_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qarn::ui {
namespace {

constexpr double kBarShare = 0.8;      // of the spacing between neighbouring points
constexpr double kLoneBarWidth = 8.0;  // pixels, when there is no neighbour to measure

}  // namespace

// Dense and sparse bars are drawn differently: never made sparse by leaving points out.
BarGraph::BarGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : TraceGraph(keyAxis, valueAxis) {
    // With kSparseBars at 200 this asks for at least 201 points, the first count at which draw()
    // picks lines.
    SetFewestDrawn(kSparseBars + 1);
}

// Zero is added only for sdBoth: a logarithmic axis asks for one sign, and zero has no place on
// it. Values 3..7 give 0..7, and -5..-2 give -5..0.
QCPRange BarGraph::getValueRange(bool &foundRange, QCP::SignDomain inSignDomain,
                                 const QCPRange &inKeyRange) const {
    QCPRange range = TraceGraph::getValueRange(foundRange, inSignDomain, inKeyRange);
    if (foundRange && inSignDomain == QCP::sdBoth) range.expand(0.0);
    return range;
}

QCPRange BarGraph::getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain) const {
    QCPRange range = TraceGraph::getKeyRange(foundRange, inSignDomain);
    const QCPGraphDataContainer &all = AllPoints();
    // All points are counted, not the visible ones, since autoscaling brings them all into view.
    if (!foundRange || inSignDomain != QCP::sdBoth || all.size() > kSparseBars) return range;
    double spacing = std::numeric_limits<double>::infinity();
    for (auto it = all.constBegin(); it + 1 < all.constEnd(); ++it) {
        const double gap = (it + 1)->key - it->key;
        // Equal keys have no gap and are passed over; a lone point leaves the spacing infinite and
        // the range as it was.
        if (gap > 0.0 && gap < spacing) spacing = gap;
    }
    if (!std::isinf(spacing)) {
        // Keys 0, 1 and 3 have spacing 1, so 0..3 becomes -0.5..3.5; a bar reaches only 0.4 from
        // its key.
        range.lower -= spacing / 2.0;
        range.upper += spacing / 2.0;
    }
    return range;
}

void BarGraph::draw(QCPPainter *painter) {
    // Comes before the container is looked at, so that the checks and bounds below see the points
    // prepared for this drawing.
    PrepareDrawnPoints();
    QCPAxis *keyAxis = mKeyAxis.data();
    QCPAxis *valueAxis = mValueAxis.data();
    if (keyAxis == nullptr || valueAxis == nullptr || mDataContainer->isEmpty()) return;
    if (keyAxis->range().size() <= 0) return;

    QCPGraphDataContainer::const_iterator begin;
    QCPGraphDataContainer::const_iterator end;
    getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
    if (begin == end) return;

    // The visible bottom rather than zero, which a logarithmic axis could not turn into a pixel.
    const double base = valueAxis->range().lower;
    applyDefaultAntialiasingHint(painter);
    if (end - begin <= kSparseBars)
        drawFilled(painter, begin, end, base);
    else
        drawLines(painter, begin, end, base);
}

// Dense bars are one-pixel lines, one per pixel column up to the highest value in it.
// Adaptive sampling leaves a few points per column, so a long plot costs about as much
// as the graph is wide; all the points of a column lie within that column's pixel.
void BarGraph::drawLines(QCPPainter *painter, const QCPGraphDataContainer::const_iterator &begin,
                         const QCPGraphDataContainer::const_iterator &end, double base) const {
    QVector<QCPGraphData> points;
    getOptimizedLineData(&points, begin, end);
    const QRect area = mKeyAxis->axisRect()->rect();
    // Also keeps a negative width from becoming a huge size in the cast below.
    if (area.width() <= 0) return;
    // NaN marks a column without points, as any number could be a real value.
    std::vector<double> highest(static_cast<std::size_t>(area.width()),
                                std::numeric_limits<double>::quiet_NaN());
    for (const QCPGraphData &p : points) {
        if (std::isnan(p.value)) continue;
        // With the area's left edge at 60, a key at pixel 75.8 falls in column 15; a point beyond
        // an edge is dropped below.
        const int column =
            static_cast<int>(std::floor(mKeyAxis->coordToPixel(p.key))) - area.left();
        if (column < 0 || column >= area.width()) continue;
        double &top = highest[static_cast<std::size_t>(column)];
        // Values 2, 7 and 5 in one column leave a single line up to 7.
        if (std::isnan(top) || p.value > top) top = p.value;
    }
    const double bottom = mValueAxis->coordToPixel(base);
    QVector<QLineF> lines;
    lines.reserve(area.width());
    for (int column = 0; column < area.width(); ++column) {
        const double top = highest[static_cast<std::size_t>(column)];
        if (std::isnan(top)) continue;
        const double x = area.left() + column;
        lines.append(QLineF(x, bottom, x, mValueAxis->coordToPixel(top)));
    }
    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    painter->drawLines(lines);
}

void BarGraph::drawFilled(QCPPainter *painter, const QCPGraphDataContainer::const_iterator &begin,
                          const QCPGraphDataContainer::const_iterator &end, double base) const {
    // Measured in pixels, unlike the spacing in getKeyRange(), because the bar width is in pixels;
    // the absolute value serves a reversed axis. The loop needs at least one point, which draw()
    // has made sure of.
    double spacing = std::numeric_limits<double>::infinity();
    for (auto it = begin; it + 1 != end; ++it) {
        const double gap =
            std::abs(coordsToPixels((it + 1)->key, base).x() - coordsToPixels(it->key, base).x());
        if (gap > 0.0 && gap < spacing) spacing = gap;
    }
    // Bars 10 pixels apart are 8 wide; at 1 pixel apart, 0.8 is raised to 1.
    const double width = std::isinf(spacing) ? kLoneBarWidth : std::max(1.0, kBarShare * spacing);

    painter->setPen(pen());
    painter->setBrush(pen().color());
    for (auto it = begin; it != end; ++it) {
        if (std::isnan(it->value)) continue;
        const QPointF top = coordsToPixels(it->key, it->value);
        const QPointF bottom = coordsToPixels(it->key, base);
        // A value below the base or a reversed value axis turns the rectangle upside down, hence
        // normalized().
        painter->drawRect(QRectF(QPointF(top.x() - width / 2.0, top.y()),
                                 QPointF(top.x() + width / 2.0, bottom.y()))
                              .normalized());
    }
}

void BarGraph::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(pen());
    painter->setBrush(pen().color());
    const double w = rect.width() / 3.0;
    painter->drawRect(QRectF(rect.center().x() - w / 2.0, rect.top(), w, rect.height()));
}

}  // namespace qarn::ui
