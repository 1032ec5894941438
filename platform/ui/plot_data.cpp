#include "platform/ui/plot_data.h"

#include <cstdint>
#include <vector>

#include "platform/ui/ui.h"

namespace qarn_ui {
namespace {

template <typename T>
void Widen(const void *source, int count, std::vector<double> &out) {
    const T *values = static_cast<const T *>(source);
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<double>(values[i]);
}

std::vector<double> ToDoubles(const void *source, int count, int type) {
    std::vector<double> out(static_cast<std::size_t>(count));
    switch (type) {
        case VAL_CHAR:
            Widen<std::int8_t>(source, count, out);
            break;
        case VAL_SHORT_INTEGER:
            Widen<std::int16_t>(source, count, out);
            break;
        case VAL_INTEGER:
            Widen<std::int32_t>(source, count, out);
            break;
        case VAL_FLOAT:
            Widen<float>(source, count, out);
            break;
        case VAL_DOUBLE:
            Widen<double>(source, count, out);
            break;
        case VAL_UNSIGNED_SHORT_INTEGER:
            Widen<std::uint16_t>(source, count, out);
            break;
        case VAL_UNSIGNED_INTEGER:
            Widen<std::uint32_t>(source, count, out);
            break;
        case VAL_UNSIGNED_CHAR:
            Widen<std::uint8_t>(source, count, out);
            break;
        default:
            break;
    }
    return out;
}

}  // namespace

bool IsDataType(int type) {
    return type >= VAL_CHAR && type <= VAL_UNSIGNED_CHAR;
}

QVector<QCPGraphData> WaveformPoints(const void *y, int count, int type, double gain, double offset,
                                     double x0, double dx) {
    const std::vector<double> values = ToDoubles(y, count, type);
    QVector<QCPGraphData> points(count);
    for (int i = 0; i < count; ++i)
        points[i] = QCPGraphData(x0 + i * dx, values[static_cast<std::size_t>(i)] * gain + offset);
    return points;
}

QVector<QCPGraphData> XYPoints(const void *x, const void *y, int count, int xType, int yType) {
    const std::vector<double> xs = ToDoubles(x, count, xType);
    const std::vector<double> ys = ToDoubles(y, count, yType);
    QVector<QCPGraphData> points(count);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        points[i] = QCPGraphData(xs[k], ys[k]);
    }
    return points;
}

}  // namespace qarn_ui
