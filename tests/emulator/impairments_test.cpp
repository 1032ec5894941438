// The converter's impairments on their own: the transfer function each one gives, the
// options that set them, and the ground truth the trace states.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "emulator/impairments.h"
#include "emulator/options.h"
#include "emulator/sampler.h"

namespace qarn::emu {
namespace {

// One code step on range 0, which spans -5 V to +5 V: 5 / 2048 is about 2.44 mV.
constexpr double kLsb5V = 5.0 / 2048;

TEST(ConverterTest, WithoutImpairmentsItIsTheIdealConverter) {
    // The sweep runs beyond the 5 V of the widest range, so clipping at both end codes is compared
    // as well as the codes between. The odd step of 1.23 mV lands at varying places within a code.
    const Converter ideal(Impairments{});
    for (int range = 0; range < 4; ++range)
        for (double v = -6.0; v <= 6.0; v += 0.00123)
            ASSERT_EQ(ideal.Code(v, range), CodeFromVolts(v, range)) << v << " V, range " << range;
    EXPECT_EQ(ideal.JitterSeconds(7), 0.0);
}

// The voltage is applied to range 1, whose full scale is 1.6 V, so 0.8 V is ideally code 1024.
// `code` is the result expected once gain, offset, rounding and clipping have been applied in that
// order.
struct GainOffsetCase {
    double gainPercent;
    double offsetLsb;
    double volts;
    int code;
};

class GainOffsetTest : public ::testing::TestWithParam<GainOffsetCase> {};

// Only range 1 is impaired; range 0 stays ideal.
TEST_P(GainOffsetTest, ScaleTheCodesOfTheirRangeOnly) {
    Impairments impairments;
    impairments.gainPercent[1] = GetParam().gainPercent;
    impairments.offsetLsb[1] = GetParam().offsetLsb;
    const Converter converter(impairments);
    EXPECT_EQ(converter.Code(GetParam().volts, 1), GetParam().code);
    // The same voltage on range 0 must match the ideal conversion, which shows that the errors are
    // kept separately for each range.
    EXPECT_EQ(converter.Code(GetParam().volts, 0), CodeFromVolts(GetParam().volts, 0));
}

// The rows give exact products before rounding: 1024 x 1.01 = 1034.24 becomes 1034, and 1024 x
// 0.98 = 1003.52 becomes 1004. For the clipped rows, 2048 x 1.1 + 5 = 2257.8 is held at 2047, and
// -2035.2 - 40 = -2075.2 is held at -2048.
INSTANTIATE_TEST_SUITE_P(
    Table, GainOffsetTest,
    ::testing::Values(GainOffsetCase{1.0, 0.0, 0.8, 1034},       // 1024 x 1.01
                      GainOffsetCase{-2.0, 0.0, 0.8, 1004},      // 1024 x 0.98
                      GainOffsetCase{0.0, 3.0, 0.0, 3},          // the offset alone
                      GainOffsetCase{0.0, -2.6, 0.0, -3},        // rounded with the signal
                      GainOffsetCase{10.0, 5.0, 1.6, 2047},      // still clipped at the end code
                      GainOffsetCase{0.0, -40.0, -1.59, -2048},  // and at the lowest
                      GainOffsetCase{1.0, 4.0, -0.4, -513}));    // -512 x 1.01 + 4 = -513.1

// Code widths measured on the transfer function itself, by a fine ramp.
std::map<int, double> Widths(const Converter &converter) {
    // Maps a code to its width in LSB. A code that is never hit gets no entry at all, which the
    // caller relies on to tell a missing code from a very narrow one.
    std::map<int, double> hits;
    constexpr int kSteps = 200;  // per LSB
    // The ramp runs from -2050 to +2050 LSB, past both end codes, and each step adds 1/200 LSB to
    // the code it hits. Adding half a step keeps the samples off the ideal code edges, which lie
    // at half LSBs, where floating-point rounding would decide the code.
    for (long i = -2050L * kSteps; i <= 2050L * kSteps; ++i)
        hits[converter.Code((static_cast<double>(i) + 0.5) / kSteps * kLsb5V, 0)] += 1.0 / kSteps;
    return hits;
}

TEST(ConverterTest, CodeWidthErrorsWidenOnlyTheirCodeAndMissingCodesNeverAppear) {
    Impairments impairments;
    // An error of -1 LSB leaves a code with no width, so codes 1 and 700 must vanish. Codes 700
    // and 701 are neighbours on purpose: a missing code next to a widened one must not disturb its
    // width.
    const std::map<int, double> errors = {{-1500, 0.4}, {-3, -0.3}, {0, 0.25},   {1, -1.0},
                                          {700, -1.0},  {701, 0.5}, {2046, -0.2}};
    impairments.widthErrorLsb = errors;
    const std::map<int, double> widths = Widths(Converter(impairments));
    // The end codes -2048 and 2047 are left out, because they also collect everything the ramp
    // drives beyond the scale and so have no width of their own.
    for (int code = -2047; code <= 2046; ++code) {
        const auto e = errors.find(code);
        const double expected = 1.0 + (e == errors.end() ? 0.0 : e->second);
        const auto w = widths.find(code);
        const double width = w == widths.end() ? 0.0 : w->second;
        // Counting whole steps can misjudge a width by about one step, so one and a half steps,
        // 0.0075 LSB, are allowed. Codes without an entry in `errors` must keep a width of 1, so
        // no code may grow at a neighbour's expense.
        ASSERT_NEAR(width, expected, 1.5 / 200) << "code " << code;
    }
    // Stricter than the check above, whose tolerance would let a missing code be hit by one step
    // of 0.005 LSB. Here it must not appear even once.
    EXPECT_EQ(widths.count(1), 0u);
    EXPECT_EQ(widths.count(700), 0u);
}

TEST(ConverterTest, JitterIsRepeatableWithTheGivenRms) {
    Impairments impairments;
    impairments.jitterPs = 250.0;
    const Converter converter(impairments);
    // The jitter is a function of the argument alone: asking twice gives the same value, while the
    // neighbouring argument gives another. Exact comparison is meant, since nothing random may
    // enter between the calls.
    EXPECT_EQ(converter.JitterSeconds(1234), converter.JitterSeconds(1234));
    EXPECT_NE(converter.JitterSeconds(1234), converter.JitterSeconds(1235));
    double sum = 0;
    double squares = 0;
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i) {
        const double t = converter.JitterSeconds(static_cast<std::uint64_t>(i) * 60);
        sum += t;
        squares += t * t;
    }
    // The mean of 100000 independent values scatters by 250 ps / sqrt(100000), about 0.8 ps; four
    // times that is allowed. The RMS below scatters by about 0.56 ps, so its 5 ps leaves ample
    // room. As the values are repeatable, the outcome does not change from run to run.
    EXPECT_NEAR(sum / kCount, 0.0, 4 * 250e-12 / std::sqrt(kCount));
    EXPECT_NEAR(std::sqrt(squares / kCount), 250e-12, 5e-12);
}

// The distortion adds to each sine term its harmonics, in phase with the term's own.
TEST(SamplerTest, DistortionAddsHarmonicsOfEverySineTerm) {
    Options options;
    // -20 dB makes the third harmonic 0.1 of its sine term and -40 dB makes the fifth 0.01. The
    // input also has a second tone and a constant part, to show that each sine gets its own
    // harmonics and the constant none.
    ASSERT_EQ(ParseOptions({"--signal", "2:sine:1000:1:30+sine:300:0.5+dc:0.1", "--distortion",
                            "2:hd3=-20,hd5=-40"},
                           options, nullptr),
              ParseResult::Run);
    DacHistory dac;
    const Sampler sampler(options.signals, dac, 0, options.impairments);
    // The same signals without impairments, used to show both that the distortion changes input 2
    // and that it leaves input 0 alone.
    const Sampler clean(options.signals, dac, 0);
    const double t = 0.000137;
    auto term = [&](double hz, double volts, double phase) {
        // The phase is included before multiplying by 3 or 5, so a harmonic's phase turns with
        // that of its term: 30 degrees on the fundamental become 90 on the third harmonic.
        const double p = 2 * std::numbers::pi * hz * t + phase;
        return volts * (std::sin(p) + 0.1 * std::sin(3 * p) + 0.01 * std::sin(5 * p));
    };
    const double volts = term(1000, 1, std::numbers::pi / 6) + term(300, 0.5, 0) + 0.1;
    // Range 3 (0.16 V) would clip: range 0 keeps the sum within the codes.
    EXPECT_EQ(sampler.Code(2, t * 1e9, 0, 0), CodeFromVolts(volts, 0));
    EXPECT_NE(sampler.Code(2, t * 1e9, 0, 0), clean.Code(2, t * 1e9, 0, 0));
    // Other inputs are untouched.
    EXPECT_EQ(sampler.Code(0, t * 1e9, 0, 0), clean.Code(0, t * 1e9, 0, 0));
}

struct OptionCase {
    std::vector<std::string> args;
    std::string why;  // empty: taken
};

class ImpairmentOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ImpairmentOptionsTest, AreTakenOrRefusedWithTheirForm) {
    Options options;
    std::string why;
    const ParseResult result = ParseOptions(GetParam().args, options, &why);
    // An empty reason marks a row that must be taken. Otherwise the expected text has to occur
    // somewhere in the reported reason, so the rest of the wording is free to change.
    if (GetParam().why.empty()) {
        EXPECT_EQ(result, ParseResult::Run) << why;
    } else {
        EXPECT_EQ(result, ParseResult::Error);
        EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
    }
}

// The rows sit at the limits. Harmonics above the fifth and levels above 0 dB are refused, while 0
// itself is taken. Codes run from -2047 to 2046, since the end codes have no width to alter, and a
// width error below -1 would mean a negative width. Both spellings, "--option value" and
// "--option=value", are used.
INSTANTIATE_TEST_SUITE_P(
    Table, ImpairmentOptionsTest,
    ::testing::Values(OptionCase{{"--distortion", "0:hd2=-80,hd3=-70", "--distortion=7:hd5=0"}, ""},
                      OptionCase{{"--distortion", "0:hd6=-80"}, "--distortion wants"},
                      OptionCase{{"--distortion", "0:hd3=3"}, "--distortion wants"},
                      OptionCase{{"--distortion", "8:hd3=-70"}, "--distortion wants"},
                      OptionCase{{"--distortion", "0:hd3"}, "--distortion wants"},
                      OptionCase{{"--distortion", "0:"}, "--distortion wants"},
                      OptionCase{{"--gain-error", "3:-1.5", "--offset-error", "0:-2.5"}, ""},
                      OptionCase{{"--gain-error", "4:1"}, "--gain-error wants"},
                      OptionCase{{"--gain-error", "0:51"}, "--gain-error wants"},
                      OptionCase{{"--offset-error", "0:3000"}, "--offset-error wants"},
                      OptionCase{{"--offset-error", "0:nan"}, "--offset-error wants"},
                      OptionCase{{"--dnl", "-2047:0.5", "--dnl", "2046:-1", "--missing-code", "-3"},
                                 ""},
                      OptionCase{{"--dnl", "2047:0.5"}, "--dnl wants"},
                      OptionCase{{"--dnl", "-2048:0.5"}, "--dnl wants"},
                      OptionCase{{"--dnl", "5:-1.5"}, "--dnl wants"},
                      OptionCase{{"--dnl", "5.5:0.1"}, "--dnl wants"},
                      OptionCase{{"--missing-code", "2047"}, "--missing-code wants"},
                      OptionCase{{"--jitter", "1000"}, ""},
                      OptionCase{{"--jitter", "-1"}, "--jitter wants"},
                      OptionCase{{"--jitter", "2e6"}, "--jitter wants"},
                      OptionCase{{"--jitter"}, "--jitter wants a value"}));

TEST(ImpairmentOptionsTest, KeepTheirValues) {
    Options options;
    // Repeated options add up instead of replacing each other: channel 1 keeps both harmonics
    // although they come in two options, and each --dnl touches only its own code.
    ASSERT_EQ(
        ParseOptions({"--distortion", "1:hd3=-70", "--distortion", "1:hd2=-90", "--gain-error",
                      "2:0.5", "--offset-error", "2:-3", "--dnl", "10:0.25", "--dnl", "11:0.1",
                      "--dnl", "11:0", "--missing-code", "12", "--jitter", "12.5"},
                     options, nullptr),
        ParseResult::Run);
    const Impairments &i = options.impairments;
    // The second index starts at the second harmonic: 0 is hd2 and 1 is hd3, whichever came first
    // on the command line.
    EXPECT_TRUE(i.harmonicSet[1][0] && i.harmonicSet[1][1]);
    EXPECT_EQ(i.harmonicDbc[1][0], -90.0);
    EXPECT_EQ(i.harmonicDbc[1][1], -70.0);
    EXPECT_FALSE(i.harmonicSet[0][1]);
    EXPECT_EQ(i.gainPercent[2], 0.5);
    EXPECT_EQ(i.offsetLsb[2], -3.0);
    // Code 11 was set to 0.1 and then to 0, which removes its entry instead of storing a zero. The
    // missing code 12 is kept as a width error of -1.
    EXPECT_EQ(i.widthErrorLsb, (std::map<int, double>{{10, 0.25}, {12, -1.0}}));  // 0 clears
    EXPECT_EQ(i.jitterPs, 12.5);
    EXPECT_TRUE(i.Any());
    EXPECT_FALSE(Impairments{}.Any());
}

// Finds the text anywhere within a line, so an expectation may stop short of the line's end, as
// the one for channel 1 below does.
bool HasLine(const std::vector<std::string> &lines, const std::string &text) {
    for (const auto &line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(GroundTruthTest, StatesWhatTheMeasurementsShouldGive) {
    Options options;
    // The amplitude of 4.72 V is 0.944 of the 5 V range, or -0.50 dBFS, which enters the expected
    // SNR of channel 0 below. Channels without a --signal keep their default signals, and the
    // jitter lines cover those too.
    ASSERT_EQ(ParseOptions({"--signal", "0:sine:49000:4.72", "--distortion", "3:hd2=-80,hd3=-70",
                            "--gain-error", "1:0.5", "--offset-error", "0:3", "--dnl", "100:0.4",
                            "--missing-code", "-500", "--jitter", "1000"},
                           options, nullptr),
              ParseResult::Run);
    const auto lines = GroundTruth(options.impairments, options.signals);
    // The harmonics add as powers: 10^-8 + 10^-7 = 1.1 x 10^-7, which is -69.59 dB. The
    // spurious-free range depends on the strongest one alone, hd3 at -70.
    EXPECT_TRUE(HasLine(lines,
                        "distortion ch=3 hd2_dbc=-80.00 hd3_dbc=-70.00 thd_db=-69.59 "
                        "sfdr_dbc=70.00"));
    EXPECT_TRUE(HasLine(lines, "gain range=1 error_percent=0.5 amplitude_factor=1.005000"));
    // Three codes of range 0: 3 x 5 / 2048 = 0.007324 V.
    EXPECT_TRUE(HasLine(lines, "offset range=0 offset_lsb=3 offset_volts=0.007324"));
    EXPECT_TRUE(HasLine(lines, "width code=100 dnl_lsb=+0.4000"));
    EXPECT_TRUE(HasLine(lines, "missing code=-500 dnl_lsb=-1.0000"));
    // 2 pi 49 kHz 1 ns: 70.23 dB; with -0.50 dBFS of quantisation (73.50 dB): 68.56 dB.
    EXPECT_TRUE(
        HasLine(lines, "jitter ch=0 tone_hz=49000 snr_jitter_db=70.23 range0_snr_db=68.56"));
    // A channel of several tones is no case for the formula; a sine with an offset is.
    EXPECT_FALSE(HasLine(lines, "jitter ch=4"));
    // 2 pi x 250 Hz x 1 ns is 1.571 x 10^-6, or 116.08 dB. The text stops before the last figure,
    // so only the part due to jitter is checked for this channel.
    EXPECT_TRUE(HasLine(lines, "jitter ch=1 tone_hz=250 snr_jitter_db=116.08 range0_snr_db="));
    // Without impairments there is nothing to state, even though the signals are still given.
    EXPECT_TRUE(GroundTruth(Impairments{}, options.signals).empty());
}

}  // namespace
}  // namespace qarn::emu
