// FingSNR and FingSNRonground on hand-made spectra with known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "analysis/snr.h"
#include "state/shared_state.h"

namespace {

struct SnrCase {
    const char *name;
    int count;
    double fill;                                // every bin not listed
    std::vector<std::pair<int, double>> lines;  // bin, amplitude
    double snr;
    int peak;
};

void PrintTo(const SnrCase &c, std::ostream *os) {
    *os << c.name;
}

std::vector<double> Spectrum(const SnrCase &c) {
    std::vector<double> a(c.count, c.fill);
    for (const auto &[bin, amplitude] : c.lines) a[bin] = amplitude;
    return a;
}

class FingSnrCases : public ::testing::TestWithParam<SnrCase> {};

TEST_P(FingSnrCases, GivesTheWorkedResult) {
    const SnrCase &c = GetParam();
    const std::vector<double> a = Spectrum(c);
    SNR_parm = 999.0;
    SnrPeakBin = -5;
    EXPECT_EQ(FingSNR(a.data(), c.count), 0);
    EXPECT_NEAR(SNR_parm, c.snr, 1e-9);
    EXPECT_EQ(SnrPeakBin, c.peak);
}

// Expected values in closed form from the band sums: 10 log10(S^2 / Z^2).
INSTANTIATE_TEST_SUITE_P(
    Examples, FingSnrCases,
    ::testing::Values(
        // Band 94..106: 13 bins of signal, 477 of noise.
        SnrCase{"line_over_flat_noise",
                500,
                0.001,
                {{100, 1.0}},
                10.0 * std::log10(1.000012 / 477e-6),
                100},
        SnrCase{"second_line_is_noise", 500, 0.0, {{100, 1.0}, {200, 0.01}}, 40.0, 100},
        SnrCase{"no_noise_at_all", 500, 0.0, {{100, 1.0}}, 140.0, 100},
        SnrCase{"all_zero", 500, 0.0, {}, kSnrSentinel, 0},
        // Band 0..9 holds no counted bin.
        SnrCase{"line_at_bin_3", 500, 0.001, {{3, 1.0}}, kSnrSentinel, 3},
        // Band 0..10: only bin 10 is counted as signal.
        SnrCase{
            "line_at_bin_4", 500, 0.0, {{4, 1.0}, {10, 0.5}, {50, 0.1}}, 20.0 * std::log10(5.0), 4},
        SnrCase{"dominant_dc", 500, 0.001, {{0, 1.0}}, kSnrSentinel, 0},
        // Band 493..499 at the top end: 7 bins of signal, 483 of noise.
        SnrCase{"line_at_last_bin",
                500,
                0.001,
                {{499, 1.0}},
                10.0 * std::log10(1.000006 / 483e-6),
                499},
        // The band reaches both ends at once.
        SnrCase{"eight_bins", 8, 0.001, {{2, 1.0}}, kSnrSentinel, 2},
        // Equal maxima: the lower one is the line, the upper one noise.
        SnrCase{"equal_maxima", 500, 0.0, {{100, 1.0}, {300, 1.0}}, 0.0, 100},
        // Equal maxima in neighbouring bins, the later one searched first: still the
        // lower is the line, and the upper falls in its band.
        SnrCase{"equal_maxima_close_together",
                500,
                0.0,
                {{102, 1.0}, {105, 1.0}},
                20.0 * std::log10(std::sqrt(2.0) / 1e-7),
                102},
        // A count that is not a multiple of four, the line in the last bins.
        SnrCase{"line_in_the_last_of_an_odd_count",
                503,
                0.001,
                {{502, 1.0}},
                10.0 * std::log10(1.000006 / 486e-6),
                502},
        // A NaN bin is never the line; as noise it makes the figure unusable.
        SnrCase{"nan_bin",
                500,
                0.001,
                {{50, std::numeric_limits<double>::quiet_NaN()}, {100, 1.0}},
                kSnrSentinel,
                100},
        SnrCase{"no_bins", 0, 0.0, {}, kSnrSentinel, 0}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(FingSNR, NullSpectrumIsUnusable) {
    SNR_parm = 999.0;
    EXPECT_EQ(FingSNR(nullptr, 500), 0);
    EXPECT_EQ(SNR_parm, kSnrSentinel);
}

struct GroundCase {
    const char *name;
    int count;
    double fill;
    double low;  // bins 0..9, which never count
    float reference;
    double snr;
};

void PrintTo(const GroundCase &c, std::ostream *os) {
    *os << c.name;
}

class FingSnrOnGround : public ::testing::TestWithParam<GroundCase> {};

TEST_P(FingSnrOnGround, ComparesTheReferenceWithAllTheNoise) {
    const GroundCase &c = GetParam();
    std::vector<double> a(c.count, c.fill);
    for (int k = 0; k < 10 && k < c.count; ++k) a[k] = c.low;
    SNR_parm = 999.0;
    EXPECT_EQ(FingSNRonground(a.data(), c.count, c.reference), 0);
    EXPECT_NEAR(SNR_parm, c.snr, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FingSnrOnGround,
    ::testing::Values(GroundCase{"silent", 500, 0.0, 0.0, 1.0f, 140.0},
                      // 100 noise bins of 0.001: Z = 0.01.
                      GroundCase{"flat_noise", 110, 0.001, 5.0, 1.0f, 40.0},
                      GroundCase{"reference_below_limit", 110, 0.001, 0.0, 1e-9f, kSnrSentinel},
                      GroundCase{"only_low_bins", 10, 0.0, 3.0, 0.5f, 20.0 * std::log10(5e6)}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

}  // namespace
