// Plot style VAL_VERTICAL_BAR: one vertical bar per point, from the bottom of the visible
// value range up to the value.
#pragma once

#include <qcustomplot.h>

#include "platform/ui/trace_graph.h"

namespace qarn::ui {

// Up to this many visible points the bars are wide enough to be drawn as rectangles.
constexpr int kSparseBars = 200;

class BarGraph : public TraceGraph {
  public:
    BarGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // Autoscaling keeps 0 in view, so bars always have a base to stand on.
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

    // Sparse bars are wide: autoscaling keeps the outer halves of the end bars in view.
    QCPRange getKeyRange(bool &foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;

  protected:
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

  private:
    void drawLines(QCPPainter *painter, const QCPGraphDataContainer::const_iterator &begin,
                   const QCPGraphDataContainer::const_iterator &end, double base) const;
    void drawFilled(QCPPainter *painter, const QCPGraphDataContainer::const_iterator &begin,
                    const QCPGraphDataContainer::const_iterator &end, double base) const;
};

}  // namespace qarn::ui
