/*
 * Fills the four shared statistics from one record, with one library call for each pair.
 */
#include "analysis/statistics.h"

#include "platform/analysis/analysis.h"
#include "state/shared_state.h"

void CalcAcDc(const double *x, int n) {
    ACDCEstimator(x, n, &Ac, &Dc);
    StdDev(x, n, &Mx, &Dx);
}
