// Window values against the worked examples, and the shapes around the triangle's peak.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/window.h"

namespace {

struct WindowPoint {
    int type;
    int n;
    int index;
    double value;
    double tolerance;
};

void PrintTo(const WindowPoint &p, std::ostream *os) {
    *os << "type " << p.type << " N=" << p.n << " w[" << p.index << "]";
}

class WindowValues : public ::testing::TestWithParam<WindowPoint> {};

TEST_P(WindowValues, MatchTheWorkedExamples) {
    const WindowPoint &p = GetParam();
    std::vector<double> w(p.n, -7.0);
    EXPECT_EQ(FillBpfWindow(w.data(), p.n, p.type), 0);
    EXPECT_NEAR(w[p.index], p.value, p.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WindowValues,
    ::testing::Values(
        // Blackman-Harris does not start at exactly zero.
        WindowPoint{5, 1000, 0, 0.00006, 1e-12},
        // 6.28 rather than 2 pi: a 2 pi phase would give 0.0000099 here.
        WindowPoint{1, 1000, 999, 0.0000224, 5e-8}, WindowPoint{1, 1000, 500, 0.9999994, 1e-7},
        WindowPoint{4, 1000, 499, 0.998, 1e-12}, WindowPoint{4, 1000, 500, 1.0, 1e-12},
        WindowPoint{4, 1000, 999, 0.002, 1e-12},
        // Odd N: the rising side ends at (N - 1) / 2 = 2.
        WindowPoint{4, 5, 2, 0.8, 1e-12}, WindowPoint{4, 5, 3, 0.8, 1e-12},
        WindowPoint{4, 5, 4, 0.4, 1e-12}, WindowPoint{0, 7, 3, 1.0, 0.0},
        WindowPoint{2, 1000, 0, 0.08, 1e-12}, WindowPoint{3, 1000, 0, 0.0, 1e-12},
        WindowPoint{5, 1, 0, 0.00006, 1e-12}));

TEST(FillBpfWindow, UnknownTypesLeaveTheArrayAlone) {
    for (int type : {-1, 6, 100}) {
        std::vector<double> w(8, -7.0);
        EXPECT_EQ(FillBpfWindow(w.data(), 8, type), 0);
        for (double v : w) EXPECT_EQ(v, -7.0) << "type " << type;
    }
}

TEST(FillBpfWindow, NothingToFill) {
    double w[1] = {-7.0};
    EXPECT_EQ(FillBpfWindow(w, 0, 5), 0);
    EXPECT_EQ(FillBpfWindow(nullptr, 10, 5), 0);
    EXPECT_EQ(w[0], -7.0);
}

}  // namespace
