#include "platform/ui/plot_data.h"

#include <cstdint>

#include "platform/ui/ui.h"

namespace qarn_ui {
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

QVector<QCPGraphData> WaveformPoints(const void *y, int count, int type, double gain, double offset,
                                     double x0, double dx) {
    QVector<QCPGraphData> points;
    points.reserve(count);
    WithType(y, type, [&](const auto *values) {
        for (int i = 0; i < count; ++i)
            points.append(QCPGraphData(x0 + i * dx, static_cast<double>(values[i]) * gain + offset));
    });
    return points;
}

QVector<QCPGraphData> XYPoints(const void *x, const void *y, int count, int xType, int yType) {
    QVector<QCPGraphData> points;
    points.reserve(count);
    WithType(x, xType, [&](const auto *xs) {
        WithType(y, yType, [&](const auto *ys) {
            for (int i = 0; i < count; ++i)
                points.append(QCPGraphData(static_cast<double>(xs[i]), static_cast<double>(ys[i])));
        });
    });
    return points;
}

}  // namespace qarn_ui
