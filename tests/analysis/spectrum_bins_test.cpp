// The spectrum's decibel step against the library's log10, over the whole range a
// spectrum shows, and the values that have no logarithm.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "analysis/spectrum_bins.h"

namespace {

constexpr double kFloor = -200.0;

double Expected(double amplitude, double reference) {
    const double db = 20.0 * std::log10(amplitude / reference);
    return db >= kFloor ? db : kFloor;
}

TEST(BinsToDecibels, MatchesLog10WithinARelativeTenToTheMinusTwelve) {
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> decades(-11.0, 0.0);
    for (double reference : {1.0, 3.7, 1.0e-3, 2048.0}) {
        std::vector<double> a(4099);
        for (double &v : a) v = reference * std::pow(10.0, decades(gen));
        // Next to the reference, where a relative error shows most.
        a[0] = std::nextafter(reference, 0.0);
        a[1] = reference * (1.0 - 1e-9);
        a[2] = reference * 0.70710678118654752;  // where the mantissa range is split
        std::vector<double> got = a;
        BinsToDecibels(got.data(), static_cast<int>(got.size()), reference, kFloor);
        for (std::size_t k = 0; k < a.size(); ++k) {
            const double want = Expected(a[k], reference);
            ASSERT_LE(std::fabs(got[k] - want), 1e-12 * std::fabs(want))
                << "reference " << reference << " k=" << k << " amplitude " << a[k];
        }
    }
}

struct Bin {
    const char *name;
    double amplitude;
    double reference;
    double db;
};

void PrintTo(const Bin &b, std::ostream *os) {
    *os << b.name;
}

class DecibelEdges : public ::testing::TestWithParam<Bin> {};

TEST_P(DecibelEdges, GiveZeroOrTheFloor) {
    const Bin &b = GetParam();
    // Among other bins, so that the vector loop and its tail both meet the value.
    for (int at : {0, 5, 8}) {
        std::vector<double> a(9, b.reference / 10.0);
        a[at] = b.amplitude;
        BinsToDecibels(a.data(), 9, b.reference, kFloor);
        EXPECT_EQ(a[at], b.db) << "at " << at;
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Values, DecibelEdges,
                         ::testing::Values(Bin{"the_reference_itself", 3.7, 3.7, 0.0},
                                           Bin{"zero_bin", 0.0, 3.7, kFloor},
                                           Bin{"silence", 0.0, 0.0, kFloor},
                                           Bin{"nan_bin", kNaN, 3.7, kFloor},
                                           Bin{"subnormal_bin", 4.9e-324, 1.0, kFloor},
                                           Bin{"below_the_floor", 0.9e-10, 1.0, kFloor}),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

}  // namespace
