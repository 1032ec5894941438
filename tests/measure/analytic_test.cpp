// The figures against what theory says a record must give: an ideal 12-bit converter,
// a known harmonic, known noise, sampling jitter, a tone between bins.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "measure/measure.h"
#include "measure/noise_theory.h"
#include "measure/precision.h"
#include "tests/measure/signals.h"

namespace {

using namespace qarn::measure;
using measuretest::AmplitudeAt;
using measuretest::SineRecord;

constexpr double kRate = 100000.0;

// Frequencies far from any simple fraction of the rate (a tone at k / 81 of the rate,
// say, repeats its quantisation error every 81 samples, and the error is then no noise).
struct Tone {
    int n;
    double frequencyHz;
};

const Tone kTones[] = {
    {4096, 4142.1356},
    {10000, 3183.0989},
    {65536, 2718.2818},
    {100000, 1618.034},
    {4096, kRate * 67 / 4096},  // coherent, a prime number of cycles
    {65536, kRate * 1021 / 65536},
};

void PrintTo(const Tone &t, std::ostream *os) {
    *os << t.n << " samples, " << t.frequencyHz << " Hz";
}

SineRecord Ideal(const Tone &t, double dbfs, unsigned seed) {
    SineRecord s;
    s.n = t.n;
    s.rateHz = kRate;
    s.frequencyHz = t.frequencyHz;
    s.amplitude = AmplitudeAt(dbfs);
    s.phase = 0.37 * seed;
    s.seed = seed;
    return s;
}

Measurement Measure(const std::vector<double> &x, double rate = kRate, Scale scale = {}) {
    return MeasureRecord(x.data(), static_cast<int>(x.size()), rate, scale);
}

class IdealConverter : public ::testing::TestWithParam<Tone> {};

TEST_P(IdealConverter, SinadIsTheQuantisationLimit) {
    const Measurement m = Measure(MakeSine(Ideal(GetParam(), -0.5, 1)));
    ASSERT_EQ(m.spectrum.status, Reason::kNone);
    EXPECT_NEAR(m.spectrum.amplitudeDbfs.value, -0.5, 0.01);
    EXPECT_NEAR(m.spectrum.sinadDb.value, 6.02 * 12 + 1.76 - 0.5, 0.3);
    EXPECT_NEAR(m.spectrum.snrDb.value, m.spectrum.sinadDb.value, 0.5);
    EXPECT_GE(m.spectrum.enobFullScale.value, 11.9);
    EXPECT_LE(m.spectrum.enobFullScale.value, 12.05);
    // As measured, the half decibel below full scale costs a twelfth of a bit.
    EXPECT_NEAR(m.spectrum.enob.value,
                m.spectrum.enobFullScale.value + m.spectrum.amplitudeDbfs.value / kDbPerBit, 1e-9);
}

TEST_P(IdealConverter, FitResidualIsTheQuantisationNoise) {
    const Measurement m = Measure(MakeSine(Ideal(GetParam(), -0.5, 2)));
    ASSERT_EQ(m.fit.status, Reason::kNone);
    EXPECT_NEAR(m.fit.residualRms.value, 1.0 / std::sqrt(12.0), 0.01);
    EXPECT_GE(m.fit.enob.value, 11.9);
    EXPECT_LE(m.fit.enob.value, 12.05);
    EXPECT_NEAR(m.fit.amplitude.value, AmplitudeAt(-0.5), 0.05);
}

// Harmonics beyond half the rate come back folded: at 100 kHz the 2nd of 31.62 kHz shows
// at 36.75 kHz, the 3rd at 5.13 kHz. (31.3 kHz would not do: at 313 / 1000 of the rate
// the quantisation error repeats every 1000 samples and lands on the harmonics.)
TEST(Harmonics, FoldedIntoTheFirstNyquistZone) {
    SineRecord s = Ideal({65536, 31622.7766}, -1.0, 10);
    s.components = {{2, -72.0, 0.5}, {3, -76.0, 2.0}};
    const Measurement m = Measure(MakeSine(s));
    ASSERT_EQ(m.spectrum.status, Reason::kNone);
    const double bin = kRate / s.n;
    EXPECT_NEAR(m.spectrum.harmonics[0].frequencyHz.value, 100000.0 - 2 * 31622.7766, 1e-3 * bin);
    EXPECT_NEAR(m.spectrum.harmonics[1].frequencyHz.value, 100000.0 - 3 * 31622.7766, 1e-3 * bin);
    EXPECT_NEAR(m.spectrum.harmonics[0].levelDbc.value, -72.0, 0.3);
    EXPECT_NEAR(m.spectrum.harmonics[1].levelDbc.value, -76.0, 0.3);
    EXPECT_NEAR(m.spectrum.thdDb.value,
                10.0 * std::log10(std::pow(10.0, -7.2) + std::pow(10.0, -7.6)), 0.3);
    EXPECT_EQ(m.spectrum.spurHarmonic, 2);
    EXPECT_NEAR(m.spectrum.spurFrequencyHz.value, 100000.0 - 2 * 31622.7766, 1e-3 * bin);
    EXPECT_NEAR(m.spectrum.snrDb.value, QuantisationSnrDb(12, -1.0), 0.3);
}

TEST_P(IdealConverter, FrequencyBelowOneBin) {
    const Tone t = GetParam();
    const Measurement m = Measure(MakeSine(Ideal(t, -0.5, 4)));
    const double bin = kRate / t.n;
    EXPECT_NEAR(m.spectrum.frequencyHz.value, t.frequencyHz, 1e-3 * bin);
    EXPECT_NEAR(m.fit.frequencyHz.value, t.frequencyHz, 1e-4 * bin);
    EXPECT_NEAR(m.spectrum.peakFrequencyHz.value, t.frequencyHz, 0.5 * bin);
}

INSTANTIATE_TEST_SUITE_P(Tones, IdealConverter, ::testing::ValuesIn(kTones));

// The noise that falls on a harmonic's bins moves its level by about
// 10.5 x 10^(-d / 20) dB rms, d its height above the noise per bin: for -70 dBc on 12
// bits that is 0.16 dB at 4096 samples and under 0.1 dB from 16384 on.
const Tone kLongTones[] = {
    {16384, 4142.1356},
    {65536, 3183.0989},
    {100000, 2718.2818},
    {65536, kRate * 1021 / 65536},
};

class HarmonicOnIdealConverter : public ::testing::TestWithParam<Tone> {};

TEST_P(HarmonicOnIdealConverter, ThirdAtMinus70Dbc) {
    SineRecord s = Ideal(GetParam(), -0.5, 3);
    s.components = {{3, -70.0, 0.4}};
    const Measurement m = Measure(MakeSine(s));
    ASSERT_EQ(m.spectrum.status, Reason::kNone);
    EXPECT_NEAR(m.spectrum.thdDb.value, -70.0, 0.3);
    EXPECT_NEAR(m.spectrum.sfdrDbc.value, 70.0, 0.3);
    EXPECT_NEAR(m.spectrum.sfdrDbfs.value, 70.5, 0.3);
    EXPECT_EQ(m.spectrum.spurHarmonic, 3);
    const double third = FoldedBin(3.0 * s.frequencyHz * s.n / kRate, s.n) * kRate / s.n;
    EXPECT_NEAR(m.spectrum.spurFrequencyHz.value, third, 1e-3 * kRate / s.n);
    // The harmonic is no noise: SNR stays at the converter's limit.
    EXPECT_NEAR(m.spectrum.snrDb.value, 73.5, 0.4);
}

INSTANTIATE_TEST_SUITE_P(Tones, HarmonicOnIdealConverter, ::testing::ValuesIn(kLongTones));

// Noise of known rms before the converter: SNR = (A^2 / 2) / (s^2 + 1 / 12).
struct NoiseCase {
    double dbfs;
    double noiseRms;  // codes
};

class KnownNoise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(KnownNoise, SnrAndFloorFollow) {
    const NoiseCase c = GetParam();
    SineRecord s = Ideal({65536, 2718.2818}, c.dbfs, 5);
    s.noiseRms = c.noiseRms;
    const Measurement m = Measure(MakeSine(s));
    ASSERT_EQ(m.spectrum.status, Reason::kNone);
    const double a = AmplitudeAt(c.dbfs);
    const double noise = c.noiseRms * c.noiseRms + 1.0 / 12.0;
    const double snr = 10.0 * std::log10(a * a / 2.0 / noise);
    EXPECT_NEAR(m.spectrum.snrDb.value, snr, 0.1);
    const double fullScale = 2048.0 * 2048.0 / 2.0;
    EXPECT_NEAR(m.spectrum.noiseDensityDbfsPerHz.value,
                10.0 * std::log10(noise / fullScale / (kRate / 2.0)), 0.1);
    EXPECT_NEAR(m.spectrum.noiseFloorDbfs.value, 10.0 * std::log10(noise / fullScale / (s.n / 2.0)),
                0.1);
    EXPECT_NEAR(m.fit.residualRms.value, std::sqrt(noise), 0.01 * std::sqrt(noise));
}

INSTANTIATE_TEST_SUITE_P(Levels, KnownNoise,
                         ::testing::Values(NoiseCase{-0.5, 1.0}, NoiseCase{-6.0, 4.0},
                                           NoiseCase{-30.0, 0.5}, NoiseCase{-1.0, 20.0}));

// Jitter of rms s on a tone f adds noise at -20 log10(2 pi f s) below it, whatever the
// amplitude, beside the quantisation noise.
struct JitterCase {
    double toneHz;
    double jitterSeconds;
};

class SamplingJitter : public ::testing::TestWithParam<JitterCase> {};

TEST_P(SamplingJitter, SnrCombinesJitterAndQuantisation) {
    const JitterCase c = GetParam();
    SineRecord s = Ideal({65536, c.toneHz}, -0.5, 6);
    s.jitterSeconds = c.jitterSeconds;
    const Measurement m = Measure(MakeSine(s));
    ASSERT_EQ(m.spectrum.status, Reason::kNone);
    const double expected =
        CombinedSnrDb(QuantisationSnrDb(12, -0.5), JitterSnrDb(c.toneHz, c.jitterSeconds));
    EXPECT_NEAR(m.spectrum.snrDb.value, expected, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Jitter, SamplingJitter,
                         ::testing::Values(JitterCase{21234.5, 10e-9},     // jitter: 57.5 dB
                                           JitterCase{21234.5, 2.4e-9},    // 69.9 dB beside 73.5
                                           JitterCase{4142.1356, 2.4e-9},  // 84 dB
                                           JitterCase{21234.5, 0.1e-9}));  // 97.5 dB

TEST(NoiseTheory, TextbookValues) {
    EXPECT_NEAR(QuantisationSnrDb(12, 0.0), 74.0, 0.01);
    EXPECT_NEAR(JitterSnrDb(1.0e6, 1.0e-9), 44.04, 0.01);
    EXPECT_NEAR(CombinedSnrDb(70.0, 70.0), 70.0 - 3.0103, 1e-3);
    EXPECT_NEAR(EnobFromSinad(74.0), 12.0, 0.01);
    EXPECT_NEAR(EnobFullScale(62.0, -12.0), 12.0, 0.01);
}

// Volts of a given range carry the same ratios as codes, and amplitudes in volts.
TEST(Units, VoltsAndCodesAgree) {
    SineRecord s = Ideal({16384, 3183.0989}, 0.0, 7);
    s.amplitude = 1.0 / 1.6 * 2048.0;  // 1 V on the 1.6 V range
    s.offset = 0.1 / 1.6 * 2048.0;
    s.noiseRms = 0.5;
    const std::vector<double> codes = MakeSine(s);
    const Measurement c = Measure(codes, kRate, Scale{1.6, Unit::kCodes});
    const Measurement v =
        Measure(measuretest::ToVolts(codes, 1.6), kRate, Scale{1.6, Unit::kVolts});
    ASSERT_EQ(v.spectrum.status, Reason::kNone);
    EXPECT_NEAR(v.spectrum.amplitudeVolts.value, 1.0, 1e-3);
    EXPECT_NEAR(c.spectrum.amplitudeVolts.value, 1.0, 1e-3);
    EXPECT_NEAR(v.spectrum.amplitude.value, 1.0, 1e-3);
    EXPECT_NEAR(v.spectrum.amplitudeDbfs.value, 20.0 * std::log10(1.0 / 1.6), 0.01);
    EXPECT_NEAR(v.spectrum.offsetVolts.value, 0.1, 1e-4);
    EXPECT_NEAR(v.fit.offsetVolts.value, 0.1, 1e-4);
    EXPECT_NEAR(v.fit.amplitudeVolts.value, 1.0, 1e-3);
    EXPECT_NEAR(v.spectrum.sinadDb.value, c.spectrum.sinadDb.value, 1e-6);
    EXPECT_NEAR(v.fit.enob.value, c.fit.enob.value, 1e-6);
    EXPECT_NEAR(v.fit.residualRmsVolts.value, c.fit.residualRmsVolts.value, 1e-9);
}

// A few cycles of a large tone on a large offset: a plain mean would be off by tens of
// codes, the window's is not.
TEST(Offset, FreeOfTheTonesLeakage) {
    SineRecord s = Ideal({4096, kRate * 20.3 / 4096}, -1.0, 8);
    s.offset = 100.25;
    s.noiseRms = 0.3;
    const Measurement m = Measure(MakeSine(s));
    ASSERT_EQ(m.spectrum.status, Reason::kNone);
    EXPECT_NEAR(m.spectrum.offset.value, 100.25, 0.02);
    EXPECT_NEAR(m.fit.offset.value, 100.25, 0.02);
}

// The fit's phase is that of a cosine at the first sample, and its frequency error stays
// within a few of the uncertainty it states.
TEST(SineFit, RecoversTheSine) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SineRecord s = Ideal({5000, 1234.0 + 97.3 * seed}, -3.0, seed);
        s.phase = -3.0 + seed;
        s.offset = -7.5;
        s.noiseRms = 2.0;
        s.quantise = false;
        const std::vector<double> x = MakeSine(s);
        const SineFit fit = FitSine(x.data(), s.n, kRate, {}, s.frequencyHz * 1.0001);
        ASSERT_EQ(fit.status, Reason::kNone) << seed;
        EXPECT_NEAR(fit.phaseRad.value, std::remainder(s.phase, 2.0 * std::numbers::pi), 0.01);
        EXPECT_NEAR(fit.amplitude.value, s.amplitude, 0.2);
        EXPECT_NEAR(fit.offset.value, -7.5, 0.1);
        EXPECT_NEAR(fit.residualRms.value, 2.0, 0.1);
        EXPECT_LT(std::fabs(fit.frequencyHz.value - s.frequencyHz),
                  4.0 * fit.frequencyUncertaintyHz.value)
            << seed;
    }
}

// A first guess a third of a bin off, as a spectrum of few cycles could give, still
// reaches the tone.
TEST(SineFit, ConvergesFromAThirdOfABin) {
    SineRecord s = Ideal({2000, 2345.6}, -2.0, 9);
    const std::vector<double> x = MakeSine(s);
    const double bin = kRate / s.n;
    for (double off : {-0.33, 0.33}) {
        const SineFit fit = FitSine(x.data(), s.n, kRate, {}, s.frequencyHz + off * bin);
        ASSERT_EQ(fit.status, Reason::kNone) << off;
        EXPECT_NEAR(fit.frequencyHz.value, s.frequencyHz, 1e-3 * bin) << off;
    }
}

// The peak shows the digits its bin width supports, no more.
struct DecimalsCase {
    double resolutionHz;
    int decimals;
};

class Decimals : public ::testing::TestWithParam<DecimalsCase> {};

TEST_P(Decimals, FollowTheResolution) {
    EXPECT_EQ(FrequencyDecimals(GetParam().resolutionHz), GetParam().decimals);
}

INSTANTIATE_TEST_SUITE_P(
    Resolutions, Decimals,
    ::testing::Values(DecimalsCase{14.6, 0}, DecimalsCase{120.0, 0}, DecimalsCase{1.0, 0},
                      DecimalsCase{0.99, 1}, DecimalsCase{0.5, 1}, DecimalsCase{0.1, 1},
                      DecimalsCase{0.0999, 2}, DecimalsCase{0.012, 2}, DecimalsCase{0.001, 3},
                      DecimalsCase{1e-12, kMaxFrequencyDecimals}, DecimalsCase{0.0, 0},
                      DecimalsCase{-1.0, 0}, DecimalsCase{std::nan(""), 0}));

}  // namespace
