// What a person reads off a graph with two cursors, apart from any drawing: where a
// cursor lands on a trace, and the differences between two cursors.
#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qarn::ui {

// The element of [begin, end), ascending by key(element), whose key is nearest x; the
// lower one on a tie. end when the range is empty.
template <typename It, typename Key>
It NearestByKey(It begin, It end, double x, Key key) {
    if (begin == end) return end;
    It above = std::lower_bound(
        begin, end, x, [&](const auto &element, double value) { return key(element) < value; });
    if (above == begin) return begin;
    It below = std::prev(above);
    if (above == end) return below;
    return x - key(*below) <= key(*above) - x ? below : above;
}

struct CursorDifference {
    double dx = 0.0;
    double dy = 0.0;
    double inverse = 0.0;          // 1 / dx
    bool inverse_defined = false;  // false for cursors at the same x
};

// Second cursor minus first.
inline CursorDifference Difference(double x1, double y1, double x2, double y2) {
    CursorDifference d;
    d.dx = x2 - x1;
    d.dy = y2 - y1;
    d.inverse_defined = d.dx != 0.0 && std::isfinite(d.dx);
    d.inverse = d.inverse_defined ? 1.0 / d.dx : 0.0;
    return d;
}

}  // namespace qarn::ui
