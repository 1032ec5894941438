// The two cursors a person puts on a graph and the read-out over the plot: the point
// under the mouse, each cursor's point, and their differences Δx, Δy and 1/Δx (with
// times when the graph has a time axis). A cursor sits on the trace nearest to where it
// was put and follows that trace's new points at every redraw; renaming the X axis
// takes both away, since their numbers meant other things.
#pragma once

#include <QPointF>
#include <QString>

#include "platform/ui/graph_state.h"

namespace qarn::ui {

void PlaceCursor(Graph &graph, int which, QPointF pixel);  // which: 0 or 1
void ClearCursors(Graph &graph);
void SetHover(Graph &graph, QPointF pixel);
void ClearHover(Graph &graph);
// At every replot: the cursors follow their traces, the read-out is written anew.
void RefreshReadout(Graph &graph);
// All the read-out says, line by line; empty when there is nothing to read.
QString ReadoutText(const Graph &graph);
// What the graph shows, in words, for assistive technology.
QString DescribeGraph(const Graph &graph);
// A number as the read-out writes it.
QString ReadoutNumber(double value);

}  // namespace qarn::ui
