// The pixels the raster engine sets for an aliased one-pixel line, as vertical runs: a
// dense trace is mostly steep lines, whose pixels are found here a column at a time
// instead of a row at a time. The arithmetic is the engine's own, step for step (its
// 26.6 fixed point, its clipping to the device in floating point, its half-pixel caps),
// so the runs hold exactly the pixels the line would.
#pragma once

#include <vector>

namespace qarn::ui {

// Rows top..bottom (inclusive) of pixel column x, in device pixels.
struct PixelRun {
    int x;
    int top;
    int bottom;
};

enum class LineShape {
    Steep,  // its pixels were appended to the runs
    Flat,   // no more rows than columns: nothing appended, left to the engine
    Gone,   // clipped away: the engine draws nothing either
};

// The line from (x1, y1) to (x2, y2) in device coordinates, on a device of the given
// size, with or without caps (any pen cap but a flat one). For two distinct points; the
// engine draws a line of one point otherwise.
LineShape SteepLineRuns(double x1, double y1, double x2, double y2, bool caps, int deviceWidth,
                        int deviceHeight, std::vector<PixelRun> *runs);

}  // namespace qarn::ui
