#include "platform/ui/line_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace qarn::ui {
namespace {

// 26.6 fixed point, truncated toward zero as the engine converts.
int Fixed26(double v) {
    return static_cast<int>(v * 64.);
}

// 16.16 quotient of two 26.6 differences, truncated as the engine divides.
int Fixed16Quotient(int num, int den) {
    if (std::abs(num) > 0x7fff) return static_cast<int>(static_cast<long long>(num) * 65536 / den);
    return num * 65536 / den;
}

// The engine clips in floating point to one pixel beyond the device on every side,
// the same expressions in the same order, so the clipped ends round alike.
bool ClipToDevice(double &x1, double &y1, double &x2, double &y2, double xmin, double xmax,
                  double ymin, double ymax) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    if (x1 < xmin) {
        if (x2 <= xmin) return false;
        y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
        x1 = xmin;
    } else if (x1 > xmax) {
        if (x2 >= xmax) return false;
        y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
        x1 = xmax;
    }
    if (x2 < xmin) {
        y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
        x2 = xmin;
    } else if (x2 > xmax) {
        y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
        x2 = xmax;
    }
    if (y1 < ymin) {
        if (y2 <= ymin) return false;
        x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
        y1 = ymin;
    } else if (y1 > ymax) {
        if (y2 >= ymax) return false;
        x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
        y1 = ymax;
    }
    if (y2 < ymin) {
        x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
        y2 = ymin;
    } else if (y2 > ymax) {
        x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
        y2 = ymax;
    }
    return true;
}

}  // namespace

LineShape SteepLineRuns(double x1, double y1, double x2, double y2, bool caps, int deviceWidth,
                        int deviceHeight, std::vector<PixelRun> *runs) {
    if (!ClipToDevice(x1, y1, x2, y2, -1.0, deviceWidth + 1.0, -1.0, deviceHeight + 1.0))
        return LineShape::Gone;
    int fx1 = Fixed26(x1);
    int fy1 = Fixed26(y1);
    int fx2 = Fixed26(x2);
    int fy2 = Fixed26(y2);
    if (std::abs(fx2 - fx1) >= std::abs(fy2 - fy1)) return LineShape::Flat;
    // Walked downward, one pixel a row; caps are the same at both ends.
    if (fy1 > fy2) {
        std::swap(fx1, fx2);
        std::swap(fy1, fy2);
    }
    const int xinc = Fixed16Quotient(fx2 - fx1, fy2 - fy1);
    int x = fx1 * (1 << 10);
    if (caps) {
        // Half a pixel more at each end.
        fy1 -= 32;
        x -= xinc >> 1;
        fy2 += 32;
    }
    int y = (fy1 + 32) >> 6;
    const int ys = (fy2 + 32) >> 6;
    if (y == ys) return LineShape::Steep;
    const int round = xinc > 0 ? 32 : 0;
    x += ((y * (1 << 6)) + round - fy1) * xinc >> 6;

    // The column changes where x crosses a whole pixel: each run is found in one step.
    while (y < ys) {
        const int column = x >> 16;
        int rows = ys - y;
        if (xinc > 0) {
            const long long left = (static_cast<long long>(column + 1) << 16) - x;
            rows = static_cast<int>(std::min<long long>(rows, (left + xinc - 1) / xinc));
        } else if (xinc < 0) {
            const long long left = x - (static_cast<long long>(column) << 16);
            rows = static_cast<int>(std::min<long long>(rows, left / -xinc + 1));
        }
        runs->push_back({column, y, y + rows - 1});
        y += rows;
        x += rows * xinc;
    }
    return LineShape::Steep;
}

}  // namespace qarn::ui
