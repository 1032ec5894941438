// qarn_cli measure from a module and from a data file with its metadata, limits as a
// pass/fail check, and the arguments it refuses; acquire's metadata beside its file.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/data_meta.h"
#include "tests/cli/measure_run.h"

namespace {

using namespace clitest;
using testsupport::CommandResult;
using testsupport::EmulatorProcess;

// 2 channels at 100 kHz: 50 kHz each. A 1 kHz sine on input 0, spanning 3,700 codes (too
// many for a code-density test of 50,000 samples), a 3 kHz one on input 2.
const std::vector<std::string> kTwoTones = {"--unpaced", "--signal", "0:sine:1000.37:4.5", "--signal",
                                            "2:sine:3000.11:1.2+dc:0.1"};
// The ranges pair with the channels in order: input 0 gets range 0 (5 V) and input 2 gets range 1
// (1.6 V), where its peak of 1.2 + 0.1 = 1.3 V still fits. The 50,000 points are per channel, so
// at 50 kHz the record lasts one second.
const std::vector<std::string> kTwoChannels = {"--channels", "0,2", "--ranges", "0,1",
                                               "--rate",     "100", "--points", "50000"};

// The first list is taken by value and extended, so the shared constants stay as they are and
// calls can be nested.
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Describes the block that kTwoChannels produces, for the metadata reader to compare against. It
// must be changed together with that list, or the reader would see metadata for another block.
DataBlockHeader TwoChannelBlock() {
    DataBlockHeader h;
    h.on = 1;
    h.channels = 2;
    h.points = 50000;
    h.rate = 1000;
    // These arrays are indexed by input number, not by position in the run, so the second channel
    // is entry 2.
    h.channelOn[0] = h.channelOn[2] = 1;
    h.gain[2] = 1;
    return h;
}

// Each test gets its own emulator and a newly acquired file, so it may delete or overwrite the
// metadata without affecting the others.
class MeasureFileTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a finished
    // data file in dat_.
    void SetUp() override {
        emulator_ = std::make_unique<EmulatorProcess>(kTwoTones);
        ASSERT_TRUE(emulator_->ready());
        dat_ = emulator_->dir() + "/run.dat";
        const CommandResult r = Cli(Plus(Plus({"acquire"}, kTwoChannels), {"--out", dat_}));
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    // Created in SetUp and held until the test ends, because the data file lies in this emulator's
    // directory.
    std::unique_ptr<EmulatorProcess> emulator_;
    std::string dat_;
};

// Holds the metadata to what the run asked for. The converter's 100 kHz is shared by two channels,
// which gives a frame rate of 50 kHz with no delay between frames.
TEST_F(MeasureFileTest, AcquireWritesTheMetadataBesideTheFile) {
    DataFileMeta meta;
    std::string why;
    ASSERT_EQ(ReadDataMetaFile(dat_.c_str(), TwoChannelBlock(), meta, why), DataMetaRead::kRead)
        << why;
    EXPECT_EQ(meta.frameRateKhz, 50.0);
    EXPECT_EQ(meta.adcRateKhz, 100.0);
    EXPECT_EQ(meta.interFrameDelayMs, 0.0);
    EXPECT_EQ(meta.module, "Qarn");
    EXPECT_EQ(meta.start.mode, StartMode::kNone);
    EXPECT_EQ(meta.program, "qarn_cli 0.1");
    // Twenty characters ending in Z fit an ISO 8601 time in UTC to the second: 10 for the date,
    // the T, 8 for the clock and the Z.
    EXPECT_EQ(meta.acquiredAt.size(), 20u);
    EXPECT_EQ(meta.acquiredAt.back(), 'Z');
    // The data file itself is the program's, byte for byte: 80 + 2 x 2 x 50,000 bytes.
    EXPECT_EQ(std::filesystem::file_size(dat_), 200080u);
}

// No rate is given on the command line, so right frequencies show that it came from the metadata.
// The last argument of FigureOf is a position in the report, not an input number: index 1 is input
// 2.
TEST_F(MeasureFileTest, AFileIsMeasuredAtTheRateItWasTakenAt) {
    const JsonValue report = MeasureJson({"--in", dat_});
    ASSERT_EQ(report.Find("channels")->items.size(), 2u);
    EXPECT_EQ(report.Find("source")->Find("file")->text, dat_);
    EXPECT_EQ(report.Find("frame_rate_khz")->number, 50.0);
    EXPECT_NEAR(FigureOf(report, "frequency_hz", 0), 1000.37, 1e-3);
    EXPECT_NEAR(FigureOf(report, "frequency_hz", 1), 3000.11, 1e-3);
    // One code on the 5 V range is 5 / 2048 = 0.0024 V, so the tolerance is little more than a
    // single step; on the 1.6 V range a step is 0.0008 V.
    EXPECT_NEAR(FigureOf(report, "amplitude_volts", 0), 4.5, 0.003);
    EXPECT_NEAR(FigureOf(report, "offset_volts", 1), 0.1, 0.001);  // on the 1.6 V range
    // Here --channel takes the input number. The report then holds that channel alone, at index 0.
    const JsonValue one = MeasureJson({"--in", dat_, "--channel", "2"});
    ASSERT_EQ(one.Find("channels")->items.size(), 1u);
    EXPECT_EQ(one.Find("channels")->items[0].Find("channel")->number, 2.0);
}

// The samples by themselves give just cycles per sample, here 1000.37 / 50000 = 0.0200074. Without
// the metadata or --frame-rate there is nothing to turn that into hertz, so the tool stops with
// exit 1 instead of assuming a rate.
TEST_F(MeasureFileTest, WithoutMetadataTheRateMustBeGiven) {
    std::filesystem::remove(DataMetaPath(dat_));
    const CommandResult r = Cli({"measure", "--in", dat_});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, "there is none; give --frame-rate KHZ")) << r.output;
    EXPECT_NEAR(FigureOf(MeasureJson({"--in", dat_, "--frame-rate", "50"}), "frequency_hz"),
                1000.37, 1e-3);
    // The rate given is the one used: twice the rate, twice the frequency.
    EXPECT_NEAR(FigureOf(MeasureJson({"--in", dat_, "--frame-rate", "100"}), "frequency_hz"),
                2000.74, 2e-3);
}

// Metadata that is present but unusable is an error of its own and is not treated as absent. The
// first text is well-formed JSON for 10 points and no channels, while the data file has 50,000
// points on two channels; the refusal says that it describes another block.
TEST_F(MeasureFileTest, DamagedOrForeignMetadataIsRefusedWithItsReason) {
    testsupport::WriteFileBytes(DataMetaPath(dat_),
                                "{\"format\": \"qarn_test data file "
                                "metadata\", \"format_version\": 1, "
                                "\"points\": 10, \"channels\": []}");
    const CommandResult r = Cli({"measure", "--in", dat_});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, "refused: метаданные описывают другой блок")) << r.output;
    // This text breaks off after the first key, so it fails in the JSON parser, before its
    // contents can be compared with the block.
    testsupport::WriteFileBytes(DataMetaPath(dat_), "{\"format\": ");
    EXPECT_TRUE(Contains(Cli({"measure", "--in", dat_}).output, "refused: ошибка JSON"));
}

// A hostile metadata file cannot write escape sequences to the terminal.
TEST_F(MeasureFileTest, TextsFromTheFileReachTheTerminalWithoutControlCharacters) {
    // Starts from the metadata acquire wrote and alters one entry, so that the file still matches
    // its data block and is accepted.
    std::string text = testsupport::ReadFileBytes(DataMetaPath(dat_));
    const std::string program = "\"program\": \"qarn_cli 0.1\"";
    // Without this check a changed program string would make the replace below throw for a
    // position past the end, instead of failing with a clear cause.
    ASSERT_NE(text.find(program), std::string::npos);
    text.replace(text.find(program), program.size(), "\"program\": \"x\\u001b[2Jy\"");
    testsupport::WriteFileBytes(DataMetaPath(dat_), text);
    const CommandResult r = Cli({"measure", "--in", dat_, "--channel", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, " by x?[2Jy\n")) << r.output;
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos);
}

TEST_F(MeasureFileTest, TheTextTableNamesEveryFigureAndWhyOneIsMissing) {
    const CommandResult r = Cli({"measure", "--in", dat_, "--channel", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "file " + dat_ + ", taken ")) << r.output;
    EXPECT_TRUE(Contains(r.output, "channel 0, range 5 V: 50000 points at 50000 Hz\n"));
    // Just the leading digits are matched, since a measured 1000.37 may come out as 1000.3699 or
    // 1000.3701.
    EXPECT_TRUE(Contains(r.output, "  frequency_hz                   1000.3")) << r.output;
    // 50,000 samples are too few for a code-density test over 3,700 codes.
    EXPECT_TRUE(Contains(r.output, "code_density: too_short\n")) << r.output;
    // A figure without a value keeps its row: a dash stands for the number, followed by the status
    // of the group it belongs to.
    EXPECT_TRUE(Contains(r.output, "  missing_codes                  -  too_short\n"));
}

void WriteLimits(const std::string &path, const std::string &text) {
    testsupport::WriteFileBytes(path, text);
}

// Each limit is checked on both channels, so two limits make four checks. One failed check is
// enough to fail the run and turn the exit code to 1, although the measurement itself succeeded.
TEST_F(MeasureFileTest, LimitsPassOrFailEveryChannel) {
    const std::string limits = emulator_->dir() + "/limits.json";
    // The limit of 0.2 V leaves room for the 0.1 V offset on channel 2; the tighter 0.05 V further
    // down does not.
    WriteLimits(limits, "{\"sinad_db\": {\"min\": 60}, \"offset_volts\": {\"max_abs\": 0.2}}");
    CommandResult r = Cli({"measure", "--in", dat_, "--limits", limits});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "  PASS channel 2 offset_volts ")) << r.output;
    EXPECT_TRUE(Contains(r.output, "\nPASS\n")) << r.output;

    // Channel 2 carries 0.1 V of offset, channel 0 none.
    WriteLimits(limits, "{\"offset_volts\": {\"max_abs\": 0.05}, \"missing_codes\": {\"max\": 0}}");
    r = Cli({"measure", "--in", dat_, "--limits", limits});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, "  PASS channel 0 offset_volts ")) << r.output;
    EXPECT_TRUE(Contains(r.output, "  FAIL channel 2 offset_volts ")) << r.output;
    EXPECT_TRUE(Contains(r.output, "(max_abs 0.05): beyond +-0.05\n")) << r.output;
    // A figure the record cannot give fails too.
    EXPECT_TRUE(Contains(r.output, "missing_codes - (max 0): no value: too_short")) << r.output;
    // The two failures are the offset on channel 2 and the missing codes on channel 0. Channel 2
    // passes its missing-codes check: its sine spans 1.2 / 1.6 x 4096 = 3072 codes, few enough for
    // 50,000 samples.
    EXPECT_TRUE(Contains(r.output, "FAIL: 2 of 4 checks\n")) << r.output;

    // Failed limits still yield a complete report, hence the expected exit code of 1 beside valid
    // JSON. Every check carries its own verdict, so the first can pass while the overall one is
    // false.
    const JsonValue report = MeasureJson({"--in", dat_, "--limits", limits}, 1);
    const JsonValue *verdict = report.Find("limits");
    ASSERT_NE(verdict, nullptr);
    EXPECT_FALSE(verdict->Find("pass")->boolean);
    ASSERT_EQ(verdict->Find("checks")->items.size(), 4u);
    EXPECT_TRUE(verdict->Find("checks")->items[0].Find("pass")->boolean);
}

// With an empty limits text no file is written, so a case that names LIMITS all the same tests a
// file that cannot be read.
struct UsageCase {
    std::vector<std::string> args;
    std::string limits;  // written to the limits file the args may name as LIMITS
    std::string message;
};

void PrintTo(const UsageCase &c, std::ostream *os) {
    for (const auto &word : c.args) *os << word << ' ';
}

class MeasureUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Bad limits count as bad arguments and exit with 2, even when the fault lies inside the file.
// That requires the file to be read and checked before the module is opened.
TEST_P(MeasureUsageTest, RefusedBeforeTheModuleIsTouched) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    const std::string limits = emulator.dir() + "/limits.json";
    if (!GetParam().limits.empty()) WriteLimits(limits, GetParam().limits);
    std::vector<std::string> args = {"measure"};
    // LIMITS stands in for the path, which is known only once the emulator has its directory.
    for (const std::string &word : GetParam().args)
        args.push_back(word == "LIMITS" ? limits : word);
    const CommandResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(Contains(r.output, GetParam().message)) << r.output;
    // A plain ttl-in opens and closes the module twice. If those are the only connections in the
    // trace, the refused measure made none. The CLOSE lines are awaited first because the trace
    // lags behind.
    ASSERT_EQ(Cli({"ttl-in"}).exitCode, 0);
    EXPECT_TRUE(TraceCountReaches(emulator, "CLOSE ", 2));
    EXPECT_EQ(Count(emulator.trace(), "OPEN "), 2);
}

// A complete, valid run, so that what a case adds to it is the sole cause of the refusal.
const std::vector<std::string> kRun = {"--channels", "0", "--rate", "100", "--points", "1000"};

// The cases with --in name a file that need not exist, since they are refused on their arguments
// alone. 1,000,001 points is one over the limit. Among the limits files, "sinad" fails for lacking
// its unit suffix, "70" in quotes for being text and not a number, and an empty object for setting
// no bound.
INSTANTIATE_TEST_SUITE_P(
    Arguments, MeasureUsageTest,
    ::testing::Values(
        UsageCase{{"--in", "x.dat", "--channels", "0"}, "", "either --in or a run (--channels)"},
        UsageCase{Plus(kRun, {"--frame-rate", "10"}), "", "--frame-rate is for a data file"},
        UsageCase{{"--in", "x.dat", "--frame-rate", "0"}, "", "frame rate must be a positive"},
        UsageCase{Plus(kRun, {"--channel", "3"}), "", "channel 3 is not among --channels"},
        UsageCase{Plus(kRun, {"--channel", "8"}), "", "channel must be an integer from 0 to 7"},
        UsageCase{{"--channels", "0", "--rate", "100", "--points", "1000001"},
                  "",
                  "points must be an integer from 1 to 1000000"},
        UsageCase{{"--channels", "0", "--points", "10"}, "", "measure needs --rate"},
        UsageCase{Plus(kRun, {"--json", "--json"}), "", "option --json given twice"},
        UsageCase{Plus(kRun, {"--limits", "LIMITS"}), "", "cannot read the limits"},
        UsageCase{Plus(kRun, {"--limits", "LIMITS"}), "{\"sinad\": {\"min\": 70}}",
                  "the limits name \"sinad\", which the measurement has not"},
        UsageCase{Plus(kRun, {"--limits", "LIMITS"}), "{\"sinad_db\": {\"least\": 70}}",
                  "\"least\" must be min, max or max_abs"},
        UsageCase{Plus(kRun, {"--limits", "LIMITS"}), "{\"sinad_db\": {\"min\": \"70\"}}",
                  "must be min, max or max_abs with a number"},
        UsageCase{Plus(kRun, {"--limits", "LIMITS"}), "{\"sinad_db\": {}}",
                  "limit sinad_db: give min, max or max_abs"},
        UsageCase{Plus(kRun, {"--limits", "LIMITS"}), "[1]", "must be an object of figures"},
        UsageCase{Plus(kRun, {"--limits", "LIMITS"}), "{sinad_db: 1}", "are no JSON: ошибка JSON"},
        UsageCase{Plus(kRun, {"--out", "x.dat"}), "", "unknown option --out for measure"}));

// Measures straight from the module, with no data file between. The output must open with the
// rates the module settled on, 100 kHz over two channels giving 50 kHz, and then name the module
// and its slot. Both channels follow, each with the full scale of its own range.
TEST(MeasureModuleTest, EveryChannelOfTheRunInText) {
    EmulatorProcess emulator(kTwoTones);
    ASSERT_TRUE(emulator.ready());
    const CommandResult r = Cli(Plus({"measure"}, kTwoChannels));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(
        r.output.rfind("Rate=50.00kHz (Fadc=100.00kHz, delay=0.000 ms)\nmodule Qarn on slot 0", 0),
        0u)
        << r.output;
    EXPECT_TRUE(Contains(r.output, "channel 0, range 5 V: 50000 points at 50000 Hz\n"));
    EXPECT_TRUE(Contains(r.output, "channel 2, range 1.6 V: 50000 points at 50000 Hz\n"));
}

// The arguments are valid here and the module refuses to start, so the exit code is 1 and not the
// 2 of a usage error.
TEST(MeasureModuleTest, AFailedRunIsReported) {
    EmulatorProcess emulator({"--unpaced", "--fault", "refuse:start"});
    ASSERT_TRUE(emulator.ready());
    const CommandResult r = Cli(Plus({"measure"}, kRun));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, "cannot start the module")) << r.output;
}

}  // namespace
