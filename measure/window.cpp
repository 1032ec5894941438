#include "measure/window.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace qarn::measure {

const double kWindowCoefficients[kWindowTerms] = {
    0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
    0.01081174209837, 0.00077658482522, 0.00001388721735,
};

// cos(2 pi i / n) by rotation, taken afresh from the library every few samples so that
// the rotation's rounding never builds up; cos(m t) from cos t by Chebyshev's
// recurrence. One cosine per 32 samples instead of seven per sample.
void FillMeasureWindow(double *w, int n) {
    if (w == nullptr || n < 1) return;
    constexpr int kFresh = 32;
    const double step = 2.0 * std::numbers::pi / n;
    const double cosStep = std::cos(step);
    const double sinStep = std::sin(step);
    double c = 1.0;
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        if (i % kFresh == 0) {
            c = std::cos(step * i);
            s = std::sin(step * i);
        }
        double previous = 1.0;
        double current = c;
        double sum = kWindowCoefficients[0] - kWindowCoefficients[1] * c;
        double sign = 1.0;
        for (int m = 2; m < kWindowTerms; ++m) {
            const double next = 2.0 * c * current - previous;
            previous = current;
            current = next;
            sum += sign * kWindowCoefficients[m] * current;
            sign = -sign;
        }
        w[i] = sum;
        const double rotated = c * cosStep - s * sinStep;
        s = s * cosStep + c * sinStep;
        c = rotated;
    }
}

const double *MeasureWindow(int n) {
    // Per thread, so that measurements on several threads never share it.
    thread_local std::vector<double> window;
    if (static_cast<int>(window.size()) != n) {
        window.assign(static_cast<std::size_t>(n), 0.0);
        FillMeasureWindow(window.data(), n);
    }
    return window.data();
}

}  // namespace qarn::measure
