// Turns the caller's arrays, of any of the VAL_ data types, into graph points.
#pragma once

#include <qcustomplot.h>

namespace qarn_ui {

bool IsDataType(int type);
// x = x0 + i * dx, y = value * gain + offset.
QVector<QCPGraphData> WaveformPoints(const void *y, int count, int type, double gain, double offset,
                                     double x0, double dx);
QVector<QCPGraphData> XYPoints(const void *x, const void *y, int count, int xType, int yType);

}  // namespace qarn_ui
