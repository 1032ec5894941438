#include "platform/ui/division_ticker.h"

namespace qarn::ui {

DivisionTicker::DivisionTicker(int divisions) : divisions_(divisions) {}

double DivisionTicker::getTickStep(const QCPRange &range) {
    return range.size() / divisions_;
}

int DivisionTicker::getSubTickCount(double) {
    return 0;
}

QVector<double> DivisionTicker::createTickVector(double tickStep, const QCPRange &range) {
    QVector<double> ticks;
    ticks.reserve(divisions_ + 1);
    for (int k = 0; k < divisions_; ++k) ticks.append(range.lower + k * tickStep);
    // The last tick sits exactly on the end, not one rounding error beyond it.
    ticks.append(range.upper);
    return ticks;
}

}  // namespace qarn::ui
