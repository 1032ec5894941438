/*
 * Averages the spacing of zero crossings in a record of integer codes, and separately turns two
 * clock dividers into a frequency. calc_one_turn looks for exact zeros and sign changes, and
 * zero_search places a sign change between its two samples. The codes must swing around zero: a
 * record that never reaches it gives no intervals.
 */
#include "analysis/period.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kScanStart = 3;
constexpr int kScanEndMargin = 3;
constexpr double kZeroTolerance = 0.001;
constexpr int kMaxHalvings = 60;  // exhausts double precision on [1, 2]
constexpr double kClockHz = 24000000.0;

// Lagrange form: at t = 0, 1, 2 or 3 three of the terms vanish and the fourth gives y[t].
double Cubic(const double y[4], double t) {
    return y[0] * (1.0 - t) * (t - 2.0) * (t - 3.0) / 6.0 + y[1] * t * (t - 2.0) * (t - 3.0) / 2.0 -
           y[2] * t * (t - 1.0) * (t - 3.0) / 2.0 + y[3] * t * (t - 1.0) * (t - 2.0) / 6.0;
}

// Widened so that large codes cannot overflow the product.
bool SignsDiffer(int a, int b) {
    return static_cast<std::int64_t>(a) * b < 0;
}

}  // namespace

double zero_search(const double y[4]) {
    double a = 1.0;
    double b = 2.0;
    double fa = y[1];
    double t = 1.5;
    for (int halving = 0; halving < kMaxHalvings; ++halving) {
        t = (b + a) / 2.0;
        const double p = Cubic(y, t);
        // fa is the cubic at a, so an equal sign at t puts the zero in the upper half.
        if (fa * p > 0.0) {
            a = t;
            fa = p;
        } else {
            b = t;
        }
        if (std::fabs(p) <= kZeroTolerance) break;
    }
    return t;
}

int calc_one_turn(const int *data, int n, double *meanInterval, double *secondResult) {
    double sum = 0.0;
    int count = 0;
    bool started = false;
    double x_old = 0.0;
    // The margins keep data[i - 1] and data[i + 2] inside the record. Fewer than 7 samples, or a
    // null pointer, give no pass.
    for (int i = kScanStart; data != nullptr && i + kScanEndMargin < n; ++i) {
        double x;
        // An exact zero counts once: its product with either neighbour is 0, so SignsDiffer skips
        // those pairs.
        if (data[i] == 0) {
            x = i;
        } else if (SignsDiffer(data[i], data[i + 1])) {
            const double y[4] = {static_cast<double>(data[i - 1]), static_cast<double>(data[i]),
                                 static_cast<double>(data[i + 1]),
                                 static_cast<double>(data[i + 2])};
            // The cubic's t = 0 is sample i - 1, hence the subtraction: i = 10 and a zero at 1.5
            // give 10.5.
            x = (i + zero_search(y)) - 1.0;
        } else {
            continue;
        }
        if (started) {
            sum = sum + (x - x_old);
            count = count + 1;
        }
        started = true;
        x_old = x;
    }
    if (meanInterval != nullptr) *meanInterval = count > 0 ? sum / count : 0.0;
    if (secondResult != nullptr) *secondResult = 0.0;  // never carried anything
    return count;
}

double CalculateFreq(int a, int b) {
    if (a == 0 || b == 0) return 0.0;
    // Dividing twice in floating point avoids an int product that could overflow; a = 4 and b =
    // 100 give 60000 Hz.
    return kClockHz / b / a;
}
