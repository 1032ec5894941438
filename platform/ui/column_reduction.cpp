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

// Where the column that starts at `first` ends (its last point), given the key every
// later point of it lies below. The keys are in order: the blocks' first keys are passed
// over, and only the points of the block it ends in are looked at.
int ColumnEnd(QCPGraphDataContainer::const_iterator point, int first, int end, double limit,
              const std::vector<PointBlock> &blocks) {
    int b = first / kBlockPoints + 1;
    while (b * kBlockPoints < end && blocks[std::size_t(b)].firstKey < limit) ++b;
    int i = std::max(first + 1, (b - 1) * kBlockPoints + 1);
    const int stop = std::min(end, b * kBlockPoints);
    while (i < stop && point[i].key < limit) ++i;
    return i - 1;
}

// The lowest and highest of a column, the first of equal ones, as the widget finds them:
// a NaN first value keeps both NaN (nothing compares below or above it), and a later
// NaN is passed over. The widget's "lower, else higher" is the same as both tests (a
// value below the lowest is never above the highest).
struct Extremes {
    double lowValue, highValue;
    int low, high;
    void Take(double v, int i) {
        const bool lower = v < lowValue;
        const bool higher = v > highValue;
        lowValue = lower ? v : lowValue;
        low = lower ? i : low;
        highValue = higher ? v : highValue;
        high = higher ? i : high;
    }
};

// The points up to the first whole block, the whole blocks by their summary, then the
// rest: the same extremes as point by point.
Extremes ColumnExtremes(QCPGraphDataContainer::const_iterator point, int first, int last,
                        const std::vector<PointBlock> &blocks) {
    Extremes e{point[first].value, point[first].value, first, first};
    if (std::isnan(e.lowValue)) return e;
    int i = first + 1;
    const int whole = (i + kBlockPoints - 1) / kBlockPoints * kBlockPoints;
    for (; i < whole && i <= last; ++i) e.Take(point[i].value, i);
    for (; i + kBlockPoints - 1 <= last; i += kBlockPoints) {
        const PointBlock &b = blocks[std::size_t(i / kBlockPoints)];
        if (b.lowAt < 0) continue;
        if (b.low < e.lowValue) {
            e.lowValue = b.low;
            e.low = b.lowAt;
        }
        if (b.high > e.highValue) {
            e.highValue = b.high;
            e.high = b.highAt;
        }
    }
    for (; i <= last; ++i) e.Take(point[i].value, i);
    return e;
}

// The widget's adaptive sampling, step for step: a column starts at the pixel edge at or
// before its first point and holds every later point less than one pixel's width of keys
// from that edge; the same arithmetic on the same values gives the same columns.
void KeepColumns(const QCPGraphDataContainer &all, int begin, int end, const QCPAxis &keyAxis,
                 const std::vector<PointBlock> &blocks, std::vector<int> *kept) {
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
        const double limit = edgeBefore(point[first].key) + width;
        const int last = ColumnEnd(point, first, end, limit, blocks);
        // The next column most likely ends as far on: its points there are fetched
        // while this one's extremes are taken.
        const int ahead = std::min(end - 1, 2 * last + 1 - first);
        __builtin_prefetch(&point[ahead]);
        __builtin_prefetch(&point[std::max(first, ahead - kBlockPoints / 2)]);
        const Extremes e = ColumnExtremes(point, first, last, blocks);
        KeepColumn(first, e.low, e.high, last, kept);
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

void SummariseBlocks(const QCPGraphDataContainer &all, std::vector<PointBlock> *blocks) {
    const int n = all.size();
    blocks->clear();
    blocks->reserve(std::size_t((n + kBlockPoints - 1) / kBlockPoints));
    const auto point = all.constBegin();
    for (int b = 0; b * kBlockPoints < n; ++b) {
        const int from = b * kBlockPoints;
        const int to = std::min(n, from + kBlockPoints);
        PointBlock block{point[from].key, 0.0, 0.0, -1, -1};
        int i = from;
        while (i < to && std::isnan(point[i].value)) ++i;
        if (i < to) {
            // A later NaN passes neither test.
            Extremes e{point[i].value, point[i].value, i, i};
            for (++i; i < to; ++i) e.Take(point[i].value, i);
            block = {block.firstKey, e.lowValue, e.highValue, e.low, e.high};
        }
        blocks->push_back(block);
    }
}

void ReduceToColumns(const QCPGraphDataContainer &all, const QCPAxis &keyAxis, int fewest,
                     const std::vector<PointBlock> &blocks, std::vector<int> *kept) {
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
        KeepColumns(all, begin, end, keyAxis, blocks, kept);
        PadTo(std::max(int(sampledFrom), fewest), begin, end, kept);
    } else {
        for (int i = begin; i < end; ++i) kept->push_back(i);
    }
}

}  // namespace qarn::ui
