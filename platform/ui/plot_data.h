// Turns the caller's arrays, of any of the VAL_ data types, into graph points.
#pragma once

#include <qcustomplot.h>

namespace qarn::ui {

bool IsDataType(int type);
// x = x0 + i * dx, y = value * gain + offset. The points are written into `storage`,
// whose memory is reused when it is not shared.
QVector<QCPGraphData> WaveformPoints(QVector<QCPGraphData> storage, const void *y, int count, int type,
                                     double gain, double offset, double x0, double dx);
QVector<QCPGraphData> XYPoints(QVector<QCPGraphData> storage, const void *x, const void *y, int count,
                               int xType, int yType);

}  // namespace qarn::ui
