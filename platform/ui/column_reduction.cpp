#include "platform/ui/column_reduction.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace qarn::ui {
namespace {

void KeepColumn(int first, int low, int high, int last, std::vector<int> *kept) {
    if (low > high) std::swap(low, high);
    kept->push_back(first);
    if (low != first) kept->push_back(low);
    if (high != low && high != first) kept->push_back(high);
    if (last != high && last != low && last != first) kept->push_back(last);
}

// The widget's adaptive sampling, step for step: a column starts at the pixel edge at or
// before its first point and holds every later point less than one pixel's width of keys
// from that edge; the same arithmetic on the same values gives the same columns.
void KeepColumns(const QCPGraphDataContainer &all, int begin, int end, const QCPAxis &keyAxis,
                 std::vector<int> *kept) {
    const auto point = all.constBegin();
    const int orientation = keyAxis.pixelOrientation();
    const int roundUp = orientation == -1 ? 1 : 0;
    auto edgeBefore = [&](double key) {
        return keyAxis.pixelToCoord(int(keyAxis.coordToPixel(key) + roundUp));
    };
    const double width =
        std::abs(edgeBefore(point[begin].key) -
                 keyAxis.pixelToCoord(keyAxis.coordToPixel(edgeBefore(point[begin].key)) +
                                      1.0 * orientation));
    for (int first = begin; first < end;) {
        // The keys are in order: the column's end is found by halving, and only its
        // values are looked at one by one.
        const double limit = edgeBefore(point[first].key) + width;
        const int last =
            int(std::partition_point(point + first + 1, point + end,
                                     [limit](const QCPGraphData &p) { return p.key < limit; }) -
                point) -
            1;
        // The widget's "lower, else higher" is the same as both tests (a value below the
        // lowest is never above the highest), and a NaN first value keeps the column's
        // extremes NaN in both.
        int low = first;
        int high = first;
        double lowValue = point[first].value;
        double highValue = lowValue;
        for (int i = first + 1; i <= last; ++i) {
            const double v = point[i].value;
            const bool lower = v < lowValue;
            const bool higher = v > highValue;
            lowValue = lower ? v : lowValue;
            low = lower ? i : low;
            highValue = higher ? v : highValue;
            high = higher ? i : high;
        }
        KeepColumn(first, low, high, last, kept);
        first = last + 1;
    }
}

// Fewer points than the widget samples from would be drawn one by one, and so
// differently: more points of the stretch are added then. Any point between a column's
// first and last leaves its first, last, lowest and highest as they are.
void PadTo(int needed, int begin, int end, std::vector<int> *kept) {
    std::vector<int> padded;
    for (int step = (end - begin) / std::max(1, needed); int(kept->size()) < needed; step /= 2) {
        if (step <= 1) {
            kept->clear();
            for (int i = begin; i < end; ++i) kept->push_back(i);
            return;
        }
        padded.clear();
        for (int i = begin; i < end; i += step) padded.push_back(i);
        std::vector<int> merged;
        std::set_union(kept->begin(), kept->end(), padded.begin(), padded.end(),
                       std::back_inserter(merged));
        kept->swap(merged);
    }
}

}  // namespace

void ReduceToColumns(const QCPGraphDataContainer &all, const QCPAxis &keyAxis, int fewest,
                     std::vector<int> *kept) {
    kept->clear();
    if (all.isEmpty()) return;
    const QCPRange range = keyAxis.range();
    const int begin = int(all.findBegin(range.lower) - all.constBegin());
    const int end = int(all.findEnd(range.upper) - all.constBegin());
    const int visible = end - begin;

    // The widget samples only from about two points a pixel on, and only a linear axis
    // has columns of equal width.
    const double span = std::abs(keyAxis.coordToPixel(all.at(begin)->key) -
                                 keyAxis.coordToPixel(all.at(end - 1)->key));
    const double sampledFrom = 2.0 * span + 2.0;
    const bool sampled = keyAxis.scaleType() == QCPAxis::stLinear &&
                         sampledFrom < double(std::numeric_limits<int>::max()) &&
                         visible >= int(sampledFrom);
    if (sampled) {
        KeepColumns(all, begin, end, keyAxis, kept);
        PadTo(std::max(int(sampledFrom), fewest), begin, end, kept);
    } else {
        for (int i = begin; i < end; ++i) kept->push_back(i);
    }
}

}  // namespace qarn::ui
