// The spectrum against a direct DFT of the windowed record, its floor, the clip to the
// work buffers, and what DrawSpektr puts on the graph and the indicators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/snr.h"
#include "analysis/spektr.h"
#include "analysis/window.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/analysis/analysis_panel.h"

namespace {

// Amplitudes |X[k]| / (N / 2) of the windowed record for k < N / 2, by a direct DFT
// in long double.
std::vector<double> DirectAmplitudes(const std::vector<double> &x) {
    // The expected values come from the definition of the transform in O(n²) steps, so they share
    // no transform code with SpektrAmplitudes. FillBpfWindow is the one function of the program
    // they rely on.
    const int n = static_cast<int>(x.size());
    std::vector<double> w(n);
    FillBpfWindow(w.data(), n, 5);
    const long double pi = std::numbers::pi_v<long double>;
    std::vector<double> out(n / 2);
    for (int k = 0; k < n / 2; ++k) {
        std::complex<long double> sum = 0.0L;
        for (int j = 0; j < n; ++j) {
            // The product j * k is reduced modulo n before it becomes an angle, so the argument
            // stays within one turn and cos and sin lose no digits to a large phase. For n = 1000,
            // j = 999 and k = 499 the product 498501 becomes 501, about half a turn.
            const long double phase =
                -2.0L * pi * static_cast<long double>((static_cast<long long>(j) * k) % n) / n;
            sum += static_cast<long double>(x[j] * w[j]) *
                   std::complex<long double>(std::cos(phase), std::sin(phase));
        }
        // The divisor is n / 2.0, while the array length is the integer n / 2. Seven samples give
        // 3 bins, each divided by 3.5.
        out[k] = static_cast<double>(std::abs(sum) / (n / 2.0L));
    }
    return out;
}

// A sine that makes `bin` cycles over the record, on an offset, with unit Gaussian noise, rounded
// to whole numbers. A fractional `bin` puts the tone between two bins. The same seed gives the
// same record again.
std::vector<double> Tone(int n, double bin, double amplitude, double offset, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::round(offset + amplitude * std::sin(2.0 * std::numbers::pi * bin * i / n) +
                          noise(gen));
    return x;
}

// One record for both comparisons. AmplitudesMatch does not use referenceBin, DecibelsMatch does.
struct SpectrumCase {
    const char *name;
    std::vector<double> x;
    int referenceBin;  // where 0 dB must be; -1: wherever the direct DFT has its largest
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of the
// whole record.
void PrintTo(const SpectrumCase &c, std::ostream *os) {
    *os << c.name;
}

class SpectrumAgainstDft : public ::testing::TestWithParam<SpectrumCase> {
  protected:
    // Both tests read their results from the shared Conv_Spectrum, so the work buffers are made
    // ready before each one.
    void SetUp() override { EnsureWorkBuffers(); }
};

// SpektrAmplitudes returns the number of samples it analysed and leaves n / 2 linear amplitudes in
// Conv_Spectrum, before any conversion to decibels.
TEST_P(SpectrumAgainstDft, AmplitudesMatch) {
    const SpectrumCase &c = GetParam();
    const int n = static_cast<int>(c.x.size());
    const std::vector<double> want = DirectAmplitudes(c.x);
    ASSERT_EQ(SpektrAmplitudes(c.x.data(), n), n);
    // Rounding errors in a transform scale with its largest terms, not with the bin they land in.
    // The tolerance is therefore a fraction of the highest peak; a relative one for each bin would
    // fail on bins that nearly cancel.
    const double scale = *std::max_element(want.begin(), want.end());
    for (int k = 0; k < n / 2; ++k)
        ASSERT_NEAR(Conv_Spectrum[k], want[k], 1e-12 * scale) << "k=" << k;
}

// CalcSpektr leaves decibels in Conv_Spectrum and the estimate in SNR_parm. Both are checked
// against the amplitudes of the direct DFT.
TEST_P(SpectrumAgainstDft, DecibelsMatch) {
    const SpectrumCase &c = GetParam();
    const int n = static_cast<int>(c.x.size());
    const std::vector<double> want = DirectAmplitudes(c.x);
    const int bins = n / 2;
    ASSERT_EQ(CalcSpektr(c.x.data(), n), n);
    const auto largest = std::max_element(want.begin(), want.end());
    const int reference =
        c.referenceBin >= 0 ? c.referenceBin : static_cast<int>(largest - want.begin());
    // This checks the case and not the program: a named reference bin must really be the peak of
    // the direct DFT, or the 0 dB check below would look at the wrong bin.
    ASSERT_EQ(largest - want.begin(), reference);

    // Compared as amplitude ratios: the deep bins are too small for a dB tolerance.
    for (int k = 0; k < bins; ++k) {
        // Turns decibels back into a ratio to the peak: -20 dB gives 0.1. The tolerance of 1e-10
        // equals -200 dB on this scale, so a bin raised to a floor that low still passes.
        const double got = std::pow(10.0, Conv_Spectrum[k] / 20.0);
        ASSERT_NEAR(got, want[k] / *largest, 1e-10) << "k=" << k;
        ASSERT_LE(Conv_Spectrum[k], 0.0) << "k=" << k;
    }
    EXPECT_EQ(Conv_Spectrum[reference], 0.0);

    // The SNR estimate ran on the linear amplitudes, before the dB conversion.
    const double snr = SNR_parm;
    // FingSNR writes its result to SNR_parm, so the value CalcSpektr left there has to be copied
    // before this call.
    FingSNR(want.data(), bins);
    EXPECT_NEAR(snr, SNR_parm, 1e-6);
}

// A constant offset counts double against a sine, since a sine splits its energy between two
// mirrored bins. In dc_reference the offset of 1500 gives about 3000 times the window's mean,
// against 100 times for the tone, so bin 0 is the peak. In default_length it is 6 against 1000,
// and bin 50 wins. The two-sample record has one bin only, which must be the reference.
INSTANTIATE_TEST_SUITE_P(
    Records, SpectrumAgainstDft,
    ::testing::Values(SpectrumCase{"default_length", Tone(1000, 50.0, 1000.0, 3.0, 1), 50},
                      // Odd N: K = 500 bins, divided by 500.5.
                      SpectrumCase{"odd_length", Tone(1001, 100.0, 800.0, 0.0, 2), 100},
                      // Between bins the largest bin is still 0 dB.
                      SpectrumCase{"between_bins", Tone(1000, 37.5, 1000.0, 0.0, 3), -1},
                      // A large offset makes the DC bin the reference.
                      SpectrumCase{"dc_reference", Tone(1000, 50.0, 100.0, 1500.0, 4), 0},
                      SpectrumCase{"short_odd", {3, -1, 4, 1, -5, 9, 2}, -1},
                      SpectrumCase{"two_samples", {10, -10}, 0}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// A silent record has no peak to serve as reference, yet each bin must still get a finite value,
// the floor, and the SNR must be the sentinel.
TEST(CalcSpektr, ZeroBinsAndSilenceSitOnTheFloor) {
    EnsureWorkBuffers();
    std::vector<double> silence(1000, 0.0);
    ASSERT_EQ(CalcSpektr(silence.data(), 1000), 1000);
    for (int k = 0; k < 500; ++k) ASSERT_EQ(Conv_Spectrum[k], kSpectrumFloorDb) << k;
    EXPECT_EQ(SNR_parm, kSnrSentinel);

    // Windowed to 0, 1, 0, 1: bin 1 of a length-4 transform cancels to (nearly) zero.
    std::vector<double> w(4);
    // Dividing by the window's own values cancels the windowing done inside CalcSpektr. Bin 0 then
    // sums to 2, divided by 4 / 2 gives 1, and becomes the reference. In bin 1 the two ones meet
    // the factors -i and +i and cancel.
    FillBpfWindow(w.data(), 4, 5);
    const std::vector<double> x = {0.0, 1.0 / w[1], 0.0, 1.0 / w[3]};
    ASSERT_EQ(CalcSpektr(x.data(), 4), 4);
    EXPECT_EQ(Conv_Spectrum[0], 0.0);
    EXPECT_EQ(Conv_Spectrum[1], kSpectrumFloorDb);
}

// The first call, at exactly the capacity, gives the expected result. The second offers the full
// 150000 samples and must analyse the same leading part, so bins and SNR are compared for exact
// equality.
TEST(CalcSpektr, LongRecordsAreClippedToTheWorkBuffers) {
    EnsureWorkBuffers();
    const std::vector<double> x = Tone(150000, 7000.0, 1000.0, 0.0, 5);
    ASSERT_EQ(CalcSpektr(x.data(), kSpectrumCapacity), kSpectrumCapacity);
    // A copy is needed because the next call writes to the same Conv_Spectrum.
    const std::vector<double> first(Conv_Spectrum, Conv_Spectrum + kSpectrumCapacity / 2);
    const double snr = SNR_parm;
    EXPECT_EQ(CalcSpektr(x.data(), 150000), kSpectrumCapacity);
    EXPECT_EQ(std::vector<double>(Conv_Spectrum, Conv_Spectrum + kSpectrumCapacity / 2), first);
    EXPECT_EQ(SNR_parm, snr);
}

// The window is kept between redraws and made again when the length changes: each
// spectrum is windowed with exactly what FillBpfWindow gives for its length.
TEST(CalcSpektr, WindowFollowsTheRecordLength) {
    EnsureWorkBuffers();
    // The order matters: 1000 to 1001 and back asks for a new window each time, also for a length
    // seen earlier, while the repeated 64 covers the case where the length stays the same.
    for (int n : {1000, 1001, 1000, 64, 64}) {
        const std::vector<double> x = Tone(n, 10.0, 100.0, 0.0, 9);
        ASSERT_EQ(CalcSpektr(x.data(), n), n);
        std::vector<double> w(n);
        FillBpfWindow(w.data(), n, 5);
        ASSERT_EQ(std::vector<double>(Window, Window + n), w) << "N=" << n;
    }
}

// The value 42 marks both shared results, so any write would show. A zero length, a negative
// length and a null record must each return 0 and leave the marks in place.
TEST(CalcSpektr, NothingToComputeTouchesNothing) {
    EnsureWorkBuffers();
    const double x[1] = {1.0};
    Conv_Spectrum[0] = 42.0;
    SNR_parm = 42.0;
    EXPECT_EQ(CalcSpektr(x, 0), 0);
    EXPECT_EQ(CalcSpektr(x, -1), 0);
    EXPECT_EQ(CalcSpektr(nullptr, 10), 0);
    EXPECT_EQ(Conv_Spectrum[0], 42.0);
    EXPECT_EQ(SNR_parm, 42.0);
}

class DrawSpektrView : public AnalysisPanel {};

// The checks follow one record all the way: the bars on the graph must equal Conv_Spectrum, and
// the indicators must agree with SNR_parm and SnrPeakBin.
TEST_F(DrawSpektrView, PlotsBarsInHertzAndShowsTheFigures) {
    const std::vector<double> x = Tone(1000, 50.0, 1000.0, 0.0, 6);
    ClearGraph();
    EXPECT_EQ(DrawSpektr(panel, MAIN_GRAPH, x.data(), 1000), 0);

    const auto plots = GraphPlots();
    ASSERT_EQ(plots.size(), 1u);
    const auto &bars = plots[0];
    EXPECT_EQ(bars.style, VAL_VERTICAL_BAR);
    EXPECT_EQ(bars.color, GraphColor[1]);
    ASSERT_EQ(bars.y.size(), 500u);
    ASSERT_EQ(bars.x.size(), 500u);
    EXPECT_DOUBLE_EQ(bars.x[0], 0.0);
    EXPECT_DOUBLE_EQ(bars.x[499], 59880.0);  // 499 bins of 120 Hz
    for (int k = 0; k < 500; ++k) ASSERT_EQ(bars.y[k], Conv_Spectrum[k]) << k;
    EXPECT_EQ(GraphAxis(VAL_LEFT_YAXIS).name, "дБ");
    EXPECT_EQ(GraphAxis(VAL_XAXIS).name, "Гц");

    EXPECT_GT(SNR_parm, 20.0);
    EXPECT_EQ(SnrPeakBin, 50);
    EXPECT_DOUBLE_EQ(Indicator(MAIN_SNR), SNR_parm);
    // Peak bin 50 at 120 Hz a bin.
    EXPECT_DOUBLE_EQ(Indicator(MAIN_SPECTRUM_AUX_1), 6000.0);
    // The effective number of bits of a converter with this SNR: 61.96 dB would show as 10 bits.
    EXPECT_DOUBLE_EQ(Indicator(MAIN_SPECTRUM_AUX_2), (SNR_parm - 1.76) / 6.02);
}

// The step has to come from the clipped length. Dividing 250 kHz by all 150000 samples would give
// about 1.67 Hz a bin in place of 2.5 Hz.
TEST_F(DrawSpektrView, FrequencyStepFollowsTheRateAndTheAnalysedLength) {
    RealRate = 250.0;
    // 3000 cycles over 150000 samples is one cycle in 50 samples, which makes 2000 cycles in the
    // part that is analysed.
    const std::vector<double> x = Tone(150000, 3000.0, 1000.0, 0.0, 7);
    ClearGraph();
    DrawSpektr(panel, MAIN_GRAPH, x.data(), 150000);
    const auto plots = GraphPlots();
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0].x.size(), static_cast<std::size_t>(kSpectrumCapacity / 2));
    EXPECT_DOUBLE_EQ(plots[0].x[1], 2.5);  // 250 kHz over 100,000 samples
    // The tone sits at bin 2000 of the first 100,000 samples.
    EXPECT_EQ(SnrPeakBin, 2000);
    EXPECT_DOUBLE_EQ(Indicator(MAIN_SPECTRUM_AUX_1), 5000.0);
}

// The SNR indicator shows the sentinel itself, but it must not go through the bits formula:
// frequency and bits both read 0. The spectrum is still drawn, as a flat line on the floor.
TEST_F(DrawSpektrView, SentinelShowsZeroBits) {
    const std::vector<double> silence(1000, 0.0);
    ClearGraph();
    DrawSpektr(panel, MAIN_GRAPH, silence.data(), 1000);
    EXPECT_EQ(Indicator(MAIN_SNR), kSnrSentinel);
    EXPECT_EQ(Indicator(MAIN_SPECTRUM_AUX_1), 0.0);
    EXPECT_EQ(Indicator(MAIN_SPECTRUM_AUX_2), 0.0);
    const auto plots = GraphPlots();
    ASSERT_EQ(plots.size(), 1u);
    for (double y : plots[0].y) ASSERT_EQ(y, kSpectrumFloorDb);
}

TEST_F(DrawSpektrView, GraphTypeOutsideTheViewsTakesTheFirstColour) {
    const std::vector<double> x = Tone(256, 20.0, 100.0, 0.0, 8);
    // GraphType picks the entry of GraphColor, so a value just past the views, a negative one and
    // a huge one must all fall back to entry 0 before the array is read.
    for (int type : {3, -1, 1000000}) {
        GraphType = type;
        ClearGraph();
        DrawSpektr(panel, MAIN_GRAPH, x.data(), 256);
        const auto plots = GraphPlots();
        ASSERT_EQ(plots.size(), 1u);
        EXPECT_EQ(plots[0].color, GraphColor[0]) << type;
    }
}

TEST_F(DrawSpektrView, EmptyRecordDrawsNothing) {
    const double x[1] = {1.0};
    // The indicator and the variable carry the same mark of 7, so the test notices a change to
    // either one.
    SetCtrlVal(panel, MAIN_SNR, 7.0);
    SNR_parm = 7.0;
    ClearGraph();
    DrawSpektr(panel, MAIN_GRAPH, x, 0);
    EXPECT_TRUE(GraphPlots().empty());
    EXPECT_EQ(Indicator(MAIN_SNR), 7.0);
    EXPECT_EQ(SNR_parm, 7.0);
}

}  // namespace
