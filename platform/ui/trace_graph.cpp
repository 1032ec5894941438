/*
 * Keeps two containers: all_ holds every point and answers range queries, while the base class's
 * mDataContainer holds what is painted. SetPoints fills the first and empties the second; draw
 * refills the second through PrepareDrawnPoints before the base class paints from it. The refill
 * is skipped while the key axis mapping and the reduction switch match those of the last one.
 */
#include "platform/ui/trace_graph.h"

#include <limits>

#include "platform/ui/column_reduction.h"
#include "platform/ui/run_drawing.h"

namespace qarn::ui {
namespace {

bool gReduce = true;

}  // namespace

void SetColumnReduction(bool on) {
    gReduce = on;
}

TraceGraph::TraceGraph(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis), all_(new QCPGraphDataContainer) {}

// The blocks and the value range are taken once here, in one pass over the points:
// autoscaling asks for the range at every replot, and the points drawn do not hold it.
void TraceGraph::SetPoints(const QVector<QCPGraphData> &points, bool sorted) {
    all_->set(points, sorted);
    SummariseBlocks(*all_, &blocks_);
    // Starting from an inverted range leaves low above high when no block contributes a value,
    // which is how hasValues_ becomes false.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const PointBlock &b : blocks_) {
        if (b.lowAt < 0) continue;
        low = b.low < low ? b.low : low;
        high = b.high > high ? b.high : high;
    }
    hasValues_ = low <= high;
    values_ = QCPRange(low, high);
    mDataContainer->clear();
    // New points leave the mapping unchanged, so without this reset the next draw would keep the
    // container just emptied.
    drawnValid_ = false;
}

QCPRange TraceGraph::getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain) const {
    return all_->keyRange(foundRange, inSignDomain);
}

QCPRange TraceGraph::getValueRange(bool &foundRange, QCP::SignDomain inSignDomain,
                                   const QCPRange &inKeyRange) const {
    // values_ spans all points of both signs, so a sign domain or a key range needs the
    // container's own scan.
    if (inSignDomain != QCP::sdBoth || inKeyRange != QCPRange())
        return all_->valueRange(foundRange, inSignDomain, inKeyRange);
    foundRange = hasValues_;
    return hasValues_ ? values_ : QCPRange();
}

TraceGraph::Mapping TraceGraph::CurrentMapping() const {
    const QCPAxis *axis = mKeyAxis.data();
    return Mapping{axis->range(), axis->axisRect()->rect(), axis->rangeReversed(),
                   int(axis->scaleType()), gReduce};
}

void TraceGraph::PrepareDrawnPoints() {
    if (mKeyAxis.isNull() || mKeyAxis->axisRect() == nullptr) return;
    const Mapping now = CurrentMapping();
    if (drawnValid_ && now == drawnFor_) return;
    if (now.reduced) {
        ReduceToColumns(*all_, *mKeyAxis, fewest_, blocks_, &kept_);
        QVector<QCPGraphData> drawn(int(kept_.size()));
        const auto point = all_->constBegin();
        // kept_ holds indices into all_; they must be in key order, because set is told the result
        // is already sorted.
        for (std::size_t i = 0; i < kept_.size(); ++i) drawn[int(i)] = point[kept_[i]];
        mDataContainer->set(drawn, true);
    } else {
        mDataContainer->set(*all_);
    }
    drawnFor_ = now;
    drawnValid_ = true;
}

void TraceGraph::draw(QCPPainter *painter) {
    PrepareDrawnPoints();
    QCPGraph::draw(painter);
}

void TraceGraph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const {
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) return;
    applyDefaultAntialiasingHint(painter);
    const bool fast = mParentPlot->plottingHints().testFlag(QCP::phFastPolylines);
    if (!DrawLineAsRuns(painter, lines, fast)) drawPolyline(painter, lines);
}

}  // namespace qarn::ui
