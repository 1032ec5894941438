// A graph's line as the plot widget's fast polyline draws it (one aliased line a pair of
// neighbouring points, the points rounded to whole pixels, a NaN leaving a gap), with
// the pixels of its steep lines found a column at a time (line_runs.h) and set in an
// image laid over the plot in one step, and only the flat lines left to the raster
// engine: the same pixels at a fraction of the cost.
#pragma once

#include <qcustomplot.h>

namespace qarn::ui {

// Draws `lines` and returns true; or returns false, having drawn nothing, where the runs
// could not give the widget's pixels: a pen that is not solid, opaque and one pixel
// wide, antialiasing, vector or export painting (which take the widget's polyline),
// a painter that is not the raster engine's or that scales.
bool DrawLineAsRuns(QCPPainter *painter, const QVector<QPointF> &lines, bool fastPolylines);

// Off: every graph's line is left to the plot widget, for pictures to compare with.
void SetRunDrawing(bool on);
// Lines filled as runs since the last call, for tests that must see the runs at work.
long TakeFilledLineCount();

}  // namespace qarn::ui
