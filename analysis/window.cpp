#include "analysis/window.h"

#include <cmath>

// The second and third phases are exactly twice and very nearly three times the first,
// so their cosines follow from the first one's (cos 2t = 2c^2 - 1, cos 3t = 4c^3 - 3c):
// one cosine a sample instead of three, which is most of a spectrum redraw otherwise. The
// difference to computing them from 12.56 and 18.84 is in the last bits of a double.
int FillBpfWindow(double *w, int n, int type) {
    if (w == nullptr || n < 1) return 0;
    for (int i = 0; i < n; ++i) {
        const double c1 = std::cos((kWindowPhase1 * i) / n);
        const double c2 = 2.0 * c1 * c1 - 1.0;
        const double c3 = c1 * (4.0 * c1 * c1 - 3.0);
        switch (type) {
            case 0:
                w[i] = 1.0;
                break;
            case 1:
                w[i] = (1.0 - c1) * 0.5;
                break;
            case 2:
                w[i] = 0.54 - 0.46 * c1;
                break;
            case 3:
                w[i] = 0.42 - 0.5 * c1 + 0.08 * c2;
                break;
            case 4:
                w[i] = i <= (n - 1) / 2 ? 2.0 * i / n : 2.0 - 2.0 * i / n;
                break;
            case 5:
                w[i] = 0.35875 - 0.48829 * c1 + 0.14128 * c2 - 0.01168 * c3;
                break;
            default:
                return 0;
        }
    }
    return 0;
}
