// Records on which some figure has no meaning: each part says so with a reason, and no
// figure anywhere holds a NaN or an infinity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "measure/measure.h"
#include "tests/measure/signals.h"

namespace {

using namespace qarn::measure;
using measuretest::AmplitudeAt;
using measuretest::SineRecord;

constexpr double kRate = 100000.0;

// Gathers the figures of all three parts for the checks on finite values. The list is written by
// hand: a figure added to Measurement escapes those checks until it is added here.
std::vector<Figure> AllFigures(const Measurement &m) {
    const SpectralFigures &s = m.spectrum;
    std::vector<Figure> f = {s.peakFrequencyHz,
                             s.frequencyHz,
                             s.amplitude,
                             s.amplitudeVolts,
                             s.amplitudeDbfs,
                             s.offset,
                             s.offsetVolts,
                             s.sinadDb,
                             s.snrDb,
                             s.thdDb,
                             s.sfdrDbc,
                             s.sfdrDbfs,
                             s.spurFrequencyHz,
                             s.enob,
                             s.enobFullScale,
                             s.noiseFloorDbfs,
                             s.noiseDensityDbfsPerHz};
    for (const HarmonicFigure &h : s.harmonics) {
        f.push_back(h.frequencyHz);
        f.push_back(h.levelDbc);
    }
    const SineFit &t = m.fit;
    for (const Figure &g :
         {t.frequencyHz, t.frequencyUncertaintyHz, t.amplitude, t.amplitudeVolts, t.phaseRad,
          t.offset, t.offsetVolts, t.residualRms, t.residualRmsVolts, t.sinadDb, t.enob})
        f.push_back(g);
    const CodeDensity &d = m.codeDensity;
    for (const CodeExtreme &e : {d.dnlMax, d.dnlMin, d.inlMax, d.inlMin}) f.push_back(e.value);
    return f;
}

// Takes the amplitude in codes, not dBFS, and adds no noise. The record is rounded and clamped, so
// a large amplitude or offset clips. MakeSine needs no prefix because its argument's type lives in
// measuretest.
std::vector<double> Sine(int n, double frequencyHz, double amplitude, double offset = 0.0) {
    SineRecord s;
    s.n = n;
    s.rateHz = kRate;
    s.frequencyHz = frequencyHz;
    s.amplitude = amplitude;
    s.offset = offset;
    s.phase = 0.4;
    return MakeSine(s);
}

// One call of MeasureRecord and the verdicts expected from it. The offset has its own flag because
// a mean still makes sense where there is no tone to measure.
struct ValidityCase {
    const char *name;
    std::vector<double> x;
    // Given apart from x so that a row can claim 4096 samples and pass no data.
    int n;  // -1: the length of x
    double rateHz;
    Scale scale;
    // Code density is judged separately: a record can be long enough for a spectrum and too short
    // for this, or clipped and still good for it.
    Reason spectrum, fit, codeDensity;
    bool offsetValid;
    // Holds for the spectrum and the fit alike. It is not the same as a good status: a clipped
    // tone is refused but keeps its frequency.
    bool frequencyValid;
};

// googletest finds this by the type's namespace and prints the name in failure messages instead of
// the bytes of the struct.
void PrintTo(const ValidityCase &c, std::ostream *os) {
    *os << c.name;
}

std::vector<ValidityCase> Cases() {
    const std::vector<double> tone = Sine(4096, 3183.0989, AmplitudeAt(-1.0));
    std::vector<double> flicker(4096, 17.0);
    flicker[1000] = 18.0;  // one sample off by a code: still no AC to speak of
    std::vector<double> infinite = tone;
    infinite[5] = std::numeric_limits<double>::infinity();
    std::vector<double> noise = Sine(4096, 1000.0, 0.0);
    {
        // An amplitude of zero leaves noise around -40 codes, so the default frequency plays no
        // part.
        SineRecord s;
        s.n = 4096;
        s.amplitude = 0.0;
        s.noiseRms = 3.0;
        s.offset = -40.0;
        noise = MakeSine(s);
    }
    const Reason ok = Reason::kNone;
    // Each row gives the reasons in the order spectrum, fit, code density, then the flags for
    // offset and frequency. The lengths 256 and 255 sit on either side of the shortest spectrum.
    // ClippedAtTop peaks at 2000 + 60 = 2060 and touches only the upper end, while ClippedVolts is
    // cut at both and is long enough for code density, which accepts it.
    return {
        {"Valid", tone, -1, kRate, {}, ok, ok, Reason::kTooShort, true, true},
        {"ShortestSpectrum",
         Sine(256, kRate * 40.3 / 256, 1500.0),
         -1,
         kRate,
         {},
         ok,
         ok,
         Reason::kTooShort,
         true,
         true},
        {"TooShort",
         Sine(255, kRate * 40.3 / 255, 1500.0),
         -1,
         kRate,
         {},
         Reason::kTooShort,
         Reason::kTooShort,
         Reason::kTooShort,
         true,
         false},
        {"OneSample",
         {5.0},
         -1,
         kRate,
         {},
         Reason::kTooShort,
         Reason::kTooShort,
         Reason::kTooShort,
         true,
         false},
        {"Empty",
         {},
         0,
         kRate,
         {},
         Reason::kBadArgument,
         Reason::kBadArgument,
         Reason::kBadArgument,
         false,
         false},
        {"NullRecord",
         {},
         4096,
         kRate,
         {},
         Reason::kBadArgument,
         Reason::kBadArgument,
         Reason::kBadArgument,
         false,
         false},
        {"ZeroRate",
         tone,
         -1,
         0.0,
         {},
         Reason::kBadArgument,
         Reason::kBadArgument,
         Reason::kBadArgument,
         false,
         false},
        {"NanRate",
         tone,
         -1,
         std::nan(""),
         {},
         Reason::kBadArgument,
         Reason::kBadArgument,
         Reason::kBadArgument,
         false,
         false},
        {"ZeroRange", tone, -1, kRate, Scale{0.0, Unit::kCodes}, Reason::kBadArgument,
         Reason::kBadArgument, Reason::kBadArgument, false, false},
        {"Infinity",
         infinite,
         -1,
         kRate,
         {},
         Reason::kNotFinite,
         Reason::kNotFinite,
         Reason::kNotFinite,
         false,
         false},
        {"Constant",
         std::vector<double>(4096, -250.0),
         -1,
         kRate,
         {},
         Reason::kDcOnly,
         Reason::kDcOnly,
         Reason::kDcOnly,
         true,
         false},
        {"AllZero",
         std::vector<double>(4096, 0.0),
         -1,
         kRate,
         {},
         Reason::kDcOnly,
         Reason::kDcOnly,
         Reason::kDcOnly,
         true,
         false},
        {"Flicker",
         flicker,
         -1,
         kRate,
         {},
         Reason::kDcOnly,
         Reason::kDcOnly,
         Reason::kDcOnly,
         true,
         false},
        {"NoiseOnly",
         noise,
         -1,
         kRate,
         {},
         Reason::kNoTone,
         Reason::kNoTone,
         Reason::kNoTone,
         true,
         false},
        {"ToneNearDc",
         Sine(4096, kRate * 9.5 / 4096, 1000.0),
         -1,
         kRate,
         {},
         Reason::kToneNearDc,
         Reason::kToneNearDc,
         Reason::kToneNearDc,
         true,
         false},
        {"ToneNearNyquist",
         Sine(4096, kRate * 2042.0 / 4096, 1000.0),
         -1,
         kRate,
         {},
         Reason::kToneNearNyquist,
         Reason::kToneNearNyquist,
         Reason::kToneNearNyquist,
         true,
         false},
        // Touching the top code is enough: the converter may have cut the peak off.
        {"ClippedAtTop",
         Sine(4096, 3183.0989, 2000.0, 60.0),
         -1,
         kRate,
         {},
         Reason::kClipped,
         Reason::kClipped,
         Reason::kTooShort,
         true,
         true},
        {"ClippedVolts", measuretest::ToVolts(Sine(65536, kRate * 2087 / 65536, 2300.0), 0.5), -1,
         kRate, Scale{0.5, Unit::kVolts}, Reason::kClipped, Reason::kClipped, ok, true, true},
    };
}

// The table's tests are listed under Records/Validity, apart from the plain Validity tests further
// down.
class Validity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(Validity, ReasonsAndNoNumbersWithoutMeaning) {
    const ValidityCase &c = GetParam();
    const int n = c.n < 0 ? static_cast<int>(c.x.size()) : c.n;
    // data() of an empty vector need not be null, so null is passed outright. With n at 0 or 4096
    // this covers both an empty record and a missing one.
    const double *x = c.x.empty() ? nullptr : c.x.data();
    const Measurement m = MeasureRecord(x, n, c.rateHz, c.scale);
    // Wrapping one side in std::string makes this compare text; two C strings would be compared by
    // address.
    EXPECT_EQ(ReasonCode(m.spectrum.status), std::string(ReasonCode(c.spectrum)));
    EXPECT_EQ(ReasonCode(m.fit.status), std::string(ReasonCode(c.fit)));
    EXPECT_EQ(ReasonCode(m.codeDensity.status), std::string(ReasonCode(c.codeDensity)));
    EXPECT_EQ(m.spectrum.offset.valid(), c.offsetValid);
    EXPECT_EQ(m.spectrum.frequencyHz.valid(), c.frequencyValid);
    EXPECT_EQ(m.fit.frequencyHz.valid(), c.frequencyValid);
    // One condition is enough for the fit as well, since each row expects the same reason from the
    // spectrum and the fit.
    if (m.spectrum.status != Reason::kNone) {
        EXPECT_FALSE(m.spectrum.sinadDb.valid());
        EXPECT_FALSE(m.spectrum.amplitudeDbfs.valid());
        EXPECT_FALSE(m.fit.enob.valid());
    }
    // The contract for a figure without meaning: its value is exactly 0, so a caller that forgets
    // to ask valid() never meets a NaN, and its reason is more specific than kNotMeasured. This
    // must hold even when a whole part was refused at the start.
    for (const Figure &f : AllFigures(m)) {
        EXPECT_TRUE(std::isfinite(f.value));
        if (!f.valid()) {
            EXPECT_EQ(f.value, 0.0);
            EXPECT_NE(f.reason, Reason::kNotMeasured);
        }
    }
    // A refused part must leave no half-filled lists behind.
    if (m.codeDensity.status != Reason::kNone) {
        EXPECT_TRUE(m.codeDensity.dnl.empty());
        EXPECT_TRUE(m.codeDensity.missingCodes.empty());
    }
}

// Cases() builds its records before the first test runs, so they are best kept few and short.
INSTANTIATE_TEST_SUITE_P(Records, Validity, ::testing::ValuesIn(Cases()),
                         [](const auto &param) { return std::string(param.param.name); });

// Values no converter gives, as a damaged file could hold: whatever comes out, no figure
// is a NaN or an infinity, and each part says why it has none.
TEST(Validity, HostileValuesGiveNoNumbersWithoutMeaning) {
    // The largest finite double: adding two of them already overflows to infinity.
    const double huge = std::numeric_limits<double>::max();
    std::vector<std::vector<double>> records;
    records.push_back(std::vector<double>(4096, huge));
    std::vector<double> alternating(4096);
    // The samples nearly cancel in a sum, but the step from one to the next overflows.
    for (int i = 0; i < 4096; ++i) alternating[i] = i % 2 ? huge : -huge;
    records.push_back(alternating);
    std::vector<double> tone = Sine(4096, 3183.0989, 1500.0);
    // About 1.5e303 at the peak, which is finite, while its square is not.
    for (double &v : tone) v *= 1e300;
    records.push_back(tone);
    tone = Sine(4096, 3183.0989, 1500.0);
    // The opposite end: the samples are not zero, but their squares underflow to zero, which
    // invites a division of 0 by 0.
    for (double &v : tone) v *= 1e-300;
    records.push_back(tone);
    std::vector<double> denormal(4096, 0.0);
    // The smallest positive double; halving it gives zero.
    denormal[100] = std::numeric_limits<double>::denorm_min();
    records.push_back(denormal);
    // The last range is extreme too, so the conversion to volts is strained along with the
    // samples.
    for (const Scale scale : {Scale{}, Scale{0.16, Unit::kVolts}, Scale{1e300, Unit::kVolts}}) {
        for (const std::vector<double> &x : records) {
            const Measurement m = MeasureRecord(x.data(), static_cast<int>(x.size()), kRate, scale);
            for (const Figure &f : AllFigures(m)) {
                ASSERT_TRUE(std::isfinite(f.value));
                if (!f.valid()) {
                    ASSERT_EQ(f.value, 0.0);
                }
            }
            for (double v : m.codeDensity.dnl) ASSERT_TRUE(std::isfinite(v));
            // Either there is a SINAD or the spectrum says why not; a good status with no SINAD
            // would leave the caller without an explanation.
            EXPECT_TRUE(m.spectrum.sinadDb.valid() || m.spectrum.status != Reason::kNone);
            // True for the first three records. Their samples are all finite, yet kNotFinite is
            // expected, so the reason also covers values too large to calculate with. Two samples
            // are looked at, though the first is already large in each of them.
            if (std::fabs(x[0]) > 1e100 || std::fabs(x[1]) > 1e100) {
                EXPECT_EQ(m.spectrum.status, Reason::kNotFinite);
            }
        }
    }
}

// A pure, unquantised sine sampled at a simple fraction of the rate has no noise between
// its lines: the figures that need some say so instead of showing 300 dB.
TEST(Validity, NoiseBelowResolution) {
    SineRecord s;
    s.n = 4096;
    s.rateHz = kRate;
    s.frequencyHz = kRate * 256.0 / 4096;  // 16 samples a period, coherent
    s.amplitude = 1000.0;
    // Rounding would repeat the same error every 16 samples and put real harmonics into the
    // record, which would then give the ratios something to measure.
    s.quantise = false;
    const std::vector<double> x = MakeSine(s);
    const Measurement m = MeasureRecord(x.data(), s.n, kRate, {});
    EXPECT_EQ(m.spectrum.status, Reason::kNone);
    // Each of these compares the tone with what is left beside it, and here that is only the
    // rounding of double arithmetic.
    for (const Figure &f :
         {m.spectrum.snrDb, m.spectrum.sinadDb, m.spectrum.thdDb, m.spectrum.sfdrDbc,
          m.spectrum.enob, m.spectrum.noiseFloorDbfs, m.fit.sinadDb, m.fit.enob})
        EXPECT_EQ(f.reason, Reason::kBelowResolution);
    EXPECT_FALSE(m.spectrum.spurFrequencyHz.valid());
    EXPECT_TRUE(m.spectrum.amplitudeDbfs.valid());
    // The residual itself is still a fair number, however small; only ratios to it lose their
    // meaning.
    EXPECT_TRUE(m.fit.residualRms.valid());
}

// Bad first guesses for the fit are refused, not chased.
TEST(Validity, FitRefusesAGuessOutsideTheBand) {
    const std::vector<double> x = Sine(4096, 3183.0989, 1500.0);
    // Both ends of the band are refused, 0 as well as half the rate. A NaN fails every ordinary
    // comparison, so it has to be turned away too.
    for (double guess : {0.0, -5.0, kRate / 2.0, kRate, std::nan("")})
        EXPECT_EQ(FitSine(x.data(), 4096, kRate, {}, guess).status, Reason::kBadArgument) << guess;
    // The guess is good this time, so only the length, one sample below the minimum, can be the
    // cause.
    EXPECT_EQ(FitSine(x.data(), kMinFitSamples - 1, kRate, {}, 3183.0).status, Reason::kTooShort);
}

TEST(Reasons, EachHasItsOwnCodeAndARussianText) {
    std::set<std::string> codes;
    // Counts through the enum by number, so the values must follow one another without gaps, and a
    // reason added after kFewPhases is not tested until this bound moves.
    for (int r = static_cast<int>(Reason::kNone); r <= static_cast<int>(Reason::kFewPhases); ++r) {
        const Reason reason = static_cast<Reason>(r);
        // insert reports false in second when the code is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(codes.insert(ReasonCode(reason)).second) << ReasonCode(reason);
        const std::string text = ReasonText(reason);
        if (reason == Reason::kNone) {
            // No reason means nothing to tell the user, so the text must be empty.
            EXPECT_TRUE(text.empty());
            continue;
        }
        // Cyrillic letters take two bytes in UTF-8, each lead byte 0xD0 or 0xD1.
        EXPECT_NE(text.find('\xD0'), std::string::npos) << ReasonCode(reason);
    }
    // A figure nobody has filled in counts as missing, not as a measured 0.
    EXPECT_FALSE(Figure{}.valid());
}

// No state hides between calls: several threads measuring at once get what one alone
// gets.
TEST(Concurrency, ThreadsMeasureAlike) {
    // Lengths from 8192 to 11192 and four different frequencies, so a buffer or table shared
    // between calls would be wrong for at least some of the threads.
    std::vector<std::vector<double>> records;
    for (int k = 0; k < 4; ++k)
        records.push_back(Sine(8192 + 1000 * k, 2000.0 + 711.0 * k, 1800.0));
    std::vector<Measurement> alone;
    for (const auto &x : records)
        alone.push_back(MeasureRecord(x.data(), static_cast<int>(x.size()), kRate, {}));
    // Sized before the threads start. Each thread writes only its own element and the vector never
    // grows, so no lock is needed.
    std::vector<Measurement> together(records.size());
    std::vector<std::thread> threads;
    // k is captured by value because the loop moves on while the threads run; the vectors are
    // captured by reference and outlive the threads.
    for (std::size_t k = 0; k < records.size(); ++k)
        threads.emplace_back([&, k] {
            // Repeating the work makes it likelier that the threads really overlap.
            for (int round = 0; round < 3; ++round)
                together[k] = MeasureRecord(records[k].data(), static_cast<int>(records[k].size()),
                                            kRate, {});
        });
    // All threads must have finished before their results are read below.
    for (std::thread &t : threads) t.join();
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Exact equality is intended: the same code on the same samples must give the same bits,
        // and any difference points to shared state.
        EXPECT_EQ(together[k].spectrum.sinadDb.value, alone[k].spectrum.sinadDb.value);
        EXPECT_EQ(together[k].fit.frequencyHz.value, alone[k].fit.frequencyHz.value);
    }
}

}  // namespace
