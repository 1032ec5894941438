// Which points of a long trace decide what the graph draws: per pixel column the first,
// the last, the lowest and the highest (the M4 aggregation), with the columns cut where
// the plot widget's own adaptive sampling cuts them. Handed only these, the widget
// builds the very same lines it builds from all the points, so the picture is the same.
// Autoscaling does not see these points: the graph answers it from all of them.
#pragma once

#include <vector>

#include <qcustomplot.h>

namespace qarn::ui {

// Points a block of the summary stands for.
constexpr int kBlockPoints = 16;

// A block of consecutive points: its first key, and its lowest and highest value (the
// first of equal ones, NaN left out; at -1 when it has none).
struct PointBlock {
    double firstKey;
    double low;
    double high;
    int lowAt;
    int highAt;
};

// The blocks of `all`, block b holding points b * kBlockPoints on; made once for a set of
// points, so that a column reads its blocks instead of every point in it.
void SummariseBlocks(const QCPGraphDataContainer &all, std::vector<PointBlock> *blocks);

// Indices into `all`, ascending, of the points to draw over the key axis as it is now:
// of the visible stretch (with the one point beyond each end that the widget takes
// too) the per-column points, and more of the stretch where they would be fewer than
// `fewest`; every point of it where the widget would not sample them anyway. `kept` is
// reused. `blocks` is the summary of `all` as it is now.
void ReduceToColumns(const QCPGraphDataContainer &all, const QCPAxis &keyAxis, int fewest,
                     const std::vector<PointBlock> &blocks, std::vector<int> *kept);

}  // namespace qarn::ui
