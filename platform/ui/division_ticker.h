// ATTR_XDIVISIONS = N: ticks at both ends of the range and N - 1 between, evenly spaced,
// whatever the range is.
#pragma once

#include <qcustomplot.h>

namespace qarn::ui {

class DivisionTicker : public QCPAxisTicker {
  public:
    explicit DivisionTicker(int divisions);

  protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QVector<double> createTickVector(double tickStep, const QCPRange &range) override;

  private:
    int divisions_;
};

}  // namespace qarn::ui
