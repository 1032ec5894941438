// A person's view of a graph: zooming and panning its axes, and going back to the
// scaling the program set. An axis a person zoomed or panned keeps that view over
// redraws and autoscaling until reset, or until the program sets that axis' scaling to
// something else or renames it (DropZoom): new settings or new units start a new view.
#pragma once

#include <QPointF>
#include <QRectF>

#include "platform/ui/graph_state.h"

namespace qarn::ui {

// Where a pixel of the plot widget lies: in the plot area, on an axis, or elsewhere.
enum class GraphRegion { Outside, Plot, XAxis, YAxis, TimeAxis };
GraphRegion RegionAt(const Graph &graph, QPointF pixel);

// Zooms the chosen axes about a pixel: factor below 1 zooms in.
void ZoomAxes(Graph &graph, bool x, bool y, double factor, QPointF about);
// Moves the chosen axes so that what was at `from` comes to `to`.
void PanAxes(Graph &graph, bool x, bool y, QPointF from, QPointF to);
// Shows what lies inside the pixel rectangle; a side narrower than a few pixels leaves
// that axis as it is.
void ZoomToRect(Graph &graph, QRectF pixels);
// Both axes back to the program's scaling.
void ResetView(Graph &graph);
void DropZoom(Graph &graph, int axis);

// The time axis along the top: milliseconds of the X samples at khz (0 hides it).
void SetTimeAxis(Graph &graph, double khz);
// Brings the time axis to the X axis' range (after every change of it).
void SyncTimeAxis(Graph &graph);

}  // namespace qarn::ui
