// The measurements' window: made by rotation and recurrence, it is the sum of cosines it
// stands for; kept per length, it is always the window of the length asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "measure/window.h"

namespace {

using namespace qarn::measure;

double Direct(int i, int n) {
    double sum = 0.0;
    for (int m = 0; m < kWindowTerms; ++m)
        sum += (m % 2 == 0 ? 1.0 : -1.0) * kWindowCoefficients[m] *
               std::cos(2.0 * std::numbers::pi * m * i / n);
    return sum;
}

// The largest difference from the window of length n made afresh.
double OffFromAfresh(const double *w, int n) {
    std::vector<double> afresh(static_cast<std::size_t>(n));
    FillMeasureWindow(afresh.data(), n);
    double worst = 0.0;
    for (int i = 0; i < n; ++i) worst = std::max(worst, std::abs(w[i] - afresh[i]));
    return worst;
}

TEST(MeasureWindowTest, IsTheSumOfItsCosines) {
    for (int n : {1, 7, 1000, 100003}) {
        std::vector<double> w(static_cast<std::size_t>(n));
        FillMeasureWindow(w.data(), n);
        double worst = 0.0;
        for (int i = 0; i < n; ++i) worst = std::max(worst, std::abs(w[i] - Direct(i, n)));
        EXPECT_LT(worst, 1e-13) << n;
    }
}

TEST(MeasureWindowTest, TheKeptWindowIsAlwaysThatOfTheLengthAskedFor) {
    for (int n : {8, 5, 8, 8, 100000, 5})
        EXPECT_EQ(OffFromAfresh(MeasureWindow(n), n), 0.0) << n;
    // Another thread keeps its own: asking there leaves this thread's window alone.
    const double *here = MeasureWindow(64);
    std::thread([] { EXPECT_EQ(OffFromAfresh(MeasureWindow(65), 65), 0.0); }).join();
    EXPECT_EQ(OffFromAfresh(here, 64), 0.0);
}

}  // namespace
