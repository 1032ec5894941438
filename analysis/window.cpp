#include "analysis/window.h"

#include <cmath>

int FillBpfWindow(double *w, int n, int type) {
    if (w == nullptr || n < 1) return 0;
    for (int i = 0; i < n; ++i) {
        const double t1 = (kWindowPhase1 * i) / n;
        const double t2 = (kWindowPhase2 * i) / n;
        const double t3 = (kWindowPhase3 * i) / n;
        switch (type) {
            case 0:
                w[i] = 1.0;
                break;
            case 1:
                w[i] = (1.0 - std::cos(t1)) * 0.5;
                break;
            case 2:
                w[i] = 0.54 - 0.46 * std::cos(t1);
                break;
            case 3:
                w[i] = 0.42 - 0.5 * std::cos(t1) + 0.08 * std::cos(t2);
                break;
            case 4:
                w[i] = i <= (n - 1) / 2 ? 2.0 * i / n : 2.0 - 2.0 * i / n;
                break;
            case 5:
                w[i] = 0.35875 - 0.48829 * std::cos(t1) + 0.14128 * std::cos(t2) -
                       0.01168 * std::cos(t3);
                break;
            default:
                return 0;
        }
    }
    return 0;
}
