// A plot's graph: keeps all of the caller's points, and before each drawing hands the
// plot widget only those that decide what the pixels show (column_reduction.h), made
// again whenever the key axis' range or pixel width has changed since. Autoscaling is
// answered from all the points. Its line is drawn with the steep lines as filled runs
// (run_drawing.h) wherever that gives the widget's own pixels.
#pragma once

#include <vector>

#include <qcustomplot.h>

#include "platform/ui/column_reduction.h"

namespace qarn::ui {

class TraceGraph : public QCPGraph {
  public:
    TraceGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // The points as given (sorted: already in key order); what the graph reads back.
    void SetPoints(const QVector<QCPGraphData> &points, bool sorted);
    const QCPGraphDataContainer &AllPoints() const { return *all_; }

    QCPRange getKeyRange(bool &foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

  protected:
    void draw(QCPPainter *painter) override;
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;
    // Brings the points the widget draws up to the key axis as it is now.
    void PrepareDrawnPoints();
    // The widget is never handed fewer visible points than this, for a graph that draws
    // few points otherwise than many (bars).
    void SetFewestDrawn(int fewest) { fewest_ = fewest; }

  private:
    struct Mapping {
        QCPRange range;
        QRect pixels;
        bool reversed = false;
        int scale = 0;
        bool reduced = false;
        bool operator==(const Mapping &) const = default;
    };
    Mapping CurrentMapping() const;

    QSharedPointer<QCPGraphDataContainer> all_;
    std::vector<PointBlock> blocks_;  // of all the points
    QCPRange values_;                 // of all the points, NaN left out
    bool hasValues_ = false;
    std::vector<int> kept_;
    Mapping drawnFor_;
    bool drawnValid_ = false;
    int fewest_ = 0;
};

// Off: every graph hands the widget all of its points, for pictures to compare with.
void SetColumnReduction(bool on);

}  // namespace qarn::ui
