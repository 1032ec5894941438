#include "platform/ui/plot_data.h"

#include <cstdint>

#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

// Calls f with the array seen as its own element type, so that the points are built in
// one pass with no copy in between (a redraw can plot a million of them).
template <typename F>
void WithType(const void *source, int type, F &&f) {
    switch (type) {
        case VAL_CHAR: f(static_cast<const std::int8_t *>(source)); break;
        case VAL_SHORT_INTEGER: f(static_cast<const std::int16_t *>(source)); break;
        case VAL_INTEGER: f(static_cast<const std::int32_t *>(source)); break;
        case VAL_FLOAT: f(static_cast<const float *>(source)); break;
        case VAL_DOUBLE: f(static_cast<const double *>(source)); break;
        case VAL_UNSIGNED_SHORT_INTEGER: f(static_cast<const std::uint16_t *>(source)); break;
        case VAL_UNSIGNED_INTEGER: f(static_cast<const std::uint32_t *>(source)); break;
        case VAL_UNSIGNED_CHAR: f(static_cast<const std::uint8_t *>(source)); break;
        default: break;
    }
}

}  // namespace

bool IsDataType(int type) {
    return type >= VAL_CHAR && type <= VAL_UNSIGNED_CHAR;
}

// The points are a primitive type to the container: sized at once (zeroed, no
// constructor calls) and then written member by member.
QVector<QCPGraphData> WaveformPoints(QVector<QCPGraphData> points, const void *y, int count, int type,
                                     double gain, double offset, double x0, double dx) {
    points.resize(count);
    QCPGraphData *out = points.data();
    WithType(y, type, [&](const auto *values) {
        for (int i = 0; i < count; ++i) {
            out[i].key = x0 + i * dx;
            out[i].value = static_cast<double>(values[i]) * gain + offset;
        }
    });
    return points;
}

QVector<QCPGraphData> XYPoints(QVector<QCPGraphData> points, const void *x, const void *y, int count,
                               int xType, int yType) {
    points.resize(count);
    QCPGraphData *out = points.data();
    WithType(x, xType, [&](const auto *xs) {
        WithType(y, yType, [&](const auto *ys) {
            for (int i = 0; i < count; ++i) {
                out[i].key = static_cast<double>(xs[i]);
                out[i].value = static_cast<double>(ys[i]);
            }
        });
    });
    return points;
}

}  // namespace qarn::ui
