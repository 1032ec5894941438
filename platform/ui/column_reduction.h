// Which points of a long trace decide what the graph draws: per pixel column the first,
// the last, the lowest and the highest (the M4 aggregation), with the columns cut where
// the plot widget's own adaptive sampling cuts them. Handed only these, the widget
// builds the very same lines it builds from all the points, so the picture is the same.
// Autoscaling does not see these points: the graph answers it from all of them.
#pragma once

#include <vector>

#include <qcustomplot.h>

namespace qarn::ui {

// Indices into `all`, ascending, of the points to draw over the key axis as it is now:
// of the visible stretch (with the one point beyond each end that the widget takes
// too) the per-column points, and more of the stretch where they would be fewer than
// `fewest`; every point of it where the widget would not sample them anyway. `kept` is
// reused.
void ReduceToColumns(const QCPGraphDataContainer &all, const QCPAxis &keyAxis, int fewest,
                     std::vector<int> *kept);

}  // namespace qarn::ui
