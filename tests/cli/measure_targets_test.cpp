// The measurement of a real emulator over the real link against what its impairments
// must give: an ideal converter, a known third harmonic, injected code widths and
// missing codes, and sampling jitter. The emulator states the ground truth in its
// trace; the tests hold the measurement to it and the ground truth to the theory.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "measure/noise_theory.h"
#include "tests/cli/measure_run.h"

namespace {

using namespace clitest;
using testsupport::EmulatorProcess;

// One channel at 400 kHz: divider 60 of 24 MHz, so the rate is exactly what is asked.
constexpr double kRateHz = 400000.0;
// A sine at -0.5 dBFS on the 5 V range.
const std::string kHalfDbBelowFullScale = std::to_string(5.0 * std::pow(10.0, -0.5 / 20));
// Far from any simple fraction of the rate (a tone at k / m of it repeats its
// quantisation error every m samples, and that error is then no noise).
constexpr double kToneHz = 14142.1356;

std::vector<std::string> OneChannelRun(int points) {
    return {"--channels", "0", "--rate", "400", "--points", std::to_string(points)};
}

std::string Sine(double hz, const std::string &volts) {
    char text[64];
    std::snprintf(text, sizeof text, "0:sine:%.10g:%s", hz, volts.c_str());
    return text;
}

TEST(MeasureTargets, AnIdealConverterReachesItsTwelveBits) {
    EmulatorProcess emulator({"--unpaced", "--signal", Sine(kToneHz, kHalfDbBelowFullScale)});
    ASSERT_TRUE(emulator.ready());
    const JsonValue report = MeasureJson(OneChannelRun(65536));
    EXPECT_NEAR(FigureOf(report, "amplitude_dbfs"), -0.5, 0.01);
    EXPECT_NEAR(FigureOf(report, "sinad_db"), 6.02 * 12 + 1.76 - 0.5, 0.3);
    EXPECT_GE(FigureOf(report, "enob_fs_bits"), 11.9);
    EXPECT_LE(FigureOf(report, "enob_fs_bits"), 12.05);
    EXPECT_NEAR(FigureOf(report, "frequency_hz"), kToneHz, 1e-3);
    EXPECT_NEAR(FigureOf(report, "offset_lsb"), 0.0, 0.05);
}

TEST(MeasureTargets, AThirdHarmonicReadsAtItsLevel) {
    EmulatorProcess emulator({"--unpaced", "--signal", Sine(kToneHz, kHalfDbBelowFullScale),
                              "--distortion", "0:hd3=-70"});
    ASSERT_TRUE(emulator.ready());
    ASSERT_TRUE(TraceCountReaches(emulator, "IMPAIRMENT ", 1));
    const auto trace = emulator.trace();
    const double thd = GroundTruth(trace, "distortion ch=0", "thd_db");
    const double sfdr = GroundTruth(trace, "distortion ch=0", "sfdr_dbc");
    ASSERT_EQ(thd, -70.0);
    ASSERT_EQ(sfdr, 70.0);
    // The author of the library found 16,384 samples the least for +-0.3 dB.
    for (int points : {16384, 65536}) {
        const JsonValue report = MeasureJson(OneChannelRun(points));
        EXPECT_NEAR(FigureOf(report, "thd_db"), thd, 0.3) << points;
        EXPECT_NEAR(FigureOf(report, "hd3_dbc"), -70.0, 0.3) << points;
        EXPECT_NEAR(FigureOf(report, "sfdr_dbc"), sfdr, 0.3) << points;
    }
}

// A coherent, noise-free record: 10007 cycles (a prime) in 2^19 samples sweeps every
// phase once, so each transition is known to a fortieth of an LSB.
TEST(MeasureTargets, InjectedCodeWidthsAndMissingCodesAreFound) {
    constexpr int kPoints = 1 << 19;
    const double coherentHz = 10007 * kRateHz / kPoints;
    const std::map<int, double> injected = {{-1700, 0.3}, {-700, -0.35}, {-500, -1.0},
                                            {100, 0.4},   {1023, -1.0},  {1500, 0.25}};
    std::vector<std::string> args = {"--unpaced", "--signal", Sine(coherentHz, "5.1")};
    for (const auto &[code, lsb] : injected)
        args.insert(args.end(), {"--dnl", std::to_string(code) + ":" + std::to_string(lsb)});
    EmulatorProcess emulator(args);
    ASSERT_TRUE(emulator.ready());
    ASSERT_TRUE(TraceCountReaches(emulator, "IMPAIRMENT ", int(injected.size())));
    for (const auto &[code, lsb] : injected)
        EXPECT_EQ(GroundTruth(emulator.trace(), "code=" + std::to_string(code) + " ", "dnl_lsb"),
                  lsb);

    std::vector<std::string> run = OneChannelRun(kPoints);
    run.push_back("--per-code");
    const JsonValue report = MeasureJson(run);
    const JsonValue &channel = report.Find("channels")->items.at(0);
    const JsonValue *groups = channel.Find("groups");
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->Find("code_density")->Find("status")->text, "ok");
    EXPECT_EQ(groups->Find("code_density")->Find("warning"), nullptr);  // every phase swept

    std::vector<int> missing;
    for (const JsonValue &code : channel.Find("missing_codes")->items)
        missing.push_back(static_cast<int>(code.number));
    EXPECT_EQ(missing, (std::vector<int>{-500, 1023}));

    const JsonValue *perCode = channel.Find("per_code");
    ASSERT_NE(perCode, nullptr);
    const int first = static_cast<int>(perCode->Find("first_code")->number);
    const auto &dnl = perCode->Find("dnl_lsb")->items;
    ASSERT_EQ(first, -2047);  // overdriven: every code but the two at the ends
    ASSERT_EQ(dnl.size(), 4094u);
    double worstElsewhere = 0.0;
    for (std::size_t k = 0; k < dnl.size(); ++k) {
        const int code = first + static_cast<int>(k);
        const auto truth = injected.find(code);
        if (truth != injected.end())
            EXPECT_NEAR(dnl[k].number, truth->second, 0.05) << "code " << code;
        else
            worstElsewhere = std::max(worstElsewhere, std::fabs(dnl[k].number));
    }
    EXPECT_LT(worstElsewhere, 0.05);
    EXPECT_NEAR(FigureOf(report, "dnl_max_lsb"), 0.4, 0.05);
    EXPECT_NEAR(FigureOf(report, "dnl_min_lsb"), -1.0, 1e-9);
    EXPECT_EQ(FigureOf(report, "missing_codes"), 2.0);
}

// Jitter of 1 ns on a 47 kHz tone: -20 log10(2 pi f sigma) = 70.6 dB, beside the 73.5 dB
// of the quantisation.
TEST(MeasureTargets, JitterCostsTheSnrTheFormulaPredicts) {
    constexpr double kFastToneHz = 47123.8898;
    constexpr double kJitterPs = 1000.0;
    double snr[2] = {};
    double dbfs = 0.0;
    double truth = 0.0;
    for (int jittered = 0; jittered < 2; ++jittered) {
        std::vector<std::string> args = {"--unpaced", "--signal",
                                         Sine(kFastToneHz, kHalfDbBelowFullScale)};
        if (jittered) args.insert(args.end(), {"--jitter", "1000"});
        EmulatorProcess emulator(args);
        ASSERT_TRUE(emulator.ready());
        if (jittered) {
            ASSERT_TRUE(TraceCountReaches(emulator, "IMPAIRMENT jitter ch=0", 1));
            truth = GroundTruth(emulator.trace(), "jitter ch=0", "range0_snr_db");
        }
        const JsonValue report = MeasureJson(OneChannelRun(65536));
        snr[jittered] = FigureOf(report, "snr_db");
        dbfs = FigureOf(report, "amplitude_dbfs");
    }
    using namespace qarn::measure;
    const double quantisation = QuantisationSnrDb(12, dbfs);
    const double predicted =
        CombinedSnrDb(quantisation, JitterSnrDb(kFastToneHz, kJitterPs * 1e-12));
    EXPECT_NEAR(truth, predicted, 0.01);
    EXPECT_NEAR(snr[0] - snr[1], quantisation - predicted, 0.5)
        << "without " << snr[0] << " dB, with " << snr[1] << " dB";
    EXPECT_NEAR(snr[1], truth, 0.5);
}

}  // namespace
