// qarn_cli acquire: the rate line, the data file byte by byte, failures and arguments.
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/cli/cli_run.h"
#include "tests/support/trace_tools.h"

namespace {

using namespace clitest;
using testsupport::CommandResult;
using testsupport::EmulatorProcess;

// Little-endian packing, written out here rather than shared with the tool.
std::string Le32(std::int32_t v) {
    // Going through an unsigned type makes the shifts plain bit moves for negative values too.
    // 1000 is 0x3E8 and becomes E8 03 00 00.
    const auto u = static_cast<std::uint32_t>(v);
    return {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}
std::string Le16(int v) {
    // Negative codes wrap to two's complement: -2048 is 0xF800 and becomes 00 F8.
    const auto u = static_cast<std::uint16_t>(v);
    return {char(u & 0xFF), char(u >> 8)};
}

// Lies outside the 16-bit range of a stored code, so it cannot be mistaken for a fixed one.
constexpr int kCounter = 100000;  // a column that carries the counter signal

// One run: how the emulator is set up, what the tool is asked for, and what must come out. The
// expected header and codes are spelled out by hand, not derived from the arguments.
struct AcquireCase {
    std::vector<std::string> emulatorArgs;
    std::vector<std::string> cliArgs;  // without --out
    std::string rateLine;
    std::vector<int> chanOn;  // 8 entries
    // Indexed by channel number, not by position in --ranges; channels that are off hold 0.
    std::vector<int> gain;    // 8 entries
    // In ascending channel order, whatever order --channels used, because that is how codes follow
    // each other within a frame.
    std::vector<int> columns;  // per enabled channel: a fixed code or kCounter
    // Frames, that is samples per channel, so the file holds points times columns codes.
    int points;
};

// GoogleTest finds this by argument lookup and prints the command words as the parameter instead
// of its raw bytes.
void PrintTo(const AcquireCase &c, std::ostream *os) {
    for (const auto &word : c.cliArgs) *os << word << ' ';
}

// The file as the program's data file format gives it.
std::string ExpectedFile(const AcquireCase &c) {
    const int nch = int(c.columns.size());
    // Four words here, then eight switches and eight gains, make 20 words of 4 bytes: the 80-byte
    // header that the test splits off.
    std::string bytes = Le32(1) + Le32(nch) + Le32(c.points) + Le32(1000);
    for (int on : c.chanOn) bytes += Le32(on);
    for (int g : c.gain) bytes += Le32(g);
    // Frame by frame, one code for each enabled channel. The counter starts at -2048, reaches 2047
    // at frame 4095 and begins again at -2048 at frame 4096.
    for (int f = 0; f < c.points; ++f)
        for (int column : c.columns) bytes += Le16(column == kCounter ? f % 4096 - 2048 : column);
    return bytes;
}

class AcquireTest : public ::testing::TestWithParam<AcquireCase> {};

TEST_P(AcquireTest, RateLineAndDataFile) {
    const AcquireCase &c = GetParam();
    EmulatorProcess emulator(c.emulatorArgs);
    ASSERT_TRUE(emulator.ready());
    const std::string out = emulator.dir() + "/run.dat";
    std::vector<std::string> args = c.cliArgs;
    args.insert(args.begin(), "acquire");
    args.insert(args.end(), {"--out", out});
    const CommandResult r = Cli(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Only the first output line is compared. If there is no newline, find() gives npos, adding 1
    // wraps to 0, and the empty result fails the comparison.
    EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1), c.rateLine + "\n");
    const std::string file = testsupport::ReadFileBytes(out);
    // Fatal, so that the substr and comparisons below work on a file of the right length. The
    // first case gives 80 + 2 * 2 * 1000 = 4080 bytes.
    ASSERT_EQ(file.size(), 80 + 2 * c.columns.size() * std::size_t(c.points));
    const std::string expected = ExpectedFile(c);
    EXPECT_EQ(file.substr(0, 80), expected.substr(0, 80)) << "header";
    // EXPECT_TRUE on the comparison keeps a mismatch from printing thousands of binary codes,
    // which EXPECT_EQ would do.
    EXPECT_TRUE(file == expected) << "codes differ";
}

// Ranges pair with channels in the order typed: "5,1,3" with "3,0,2" puts 3 on channel 5, 0 on
// channel 1 and 2 on channel 3. The rate is shared between channels, so 100 kHz over two of them
// gives 50 kHz each.
INSTANTIATE_TEST_SUITE_P(
    Runs, AcquireTest,
    ::testing::Values(
        // 1.0 V at 1.6 V full scale is 1280 codes.
        AcquireCase{{"--unpaced", "--signal", "0:counter", "--signal", "2:dc:1.0"},
                    {"--channels", "0,2", "--ranges", "0,1", "--rate", "100", "--points", "1000"},
                    "Rate=50.00kHz (Fadc=100.00kHz, delay=0.000 ms)",
                    {1, 0, 1, 0, 0, 0, 0, 0},
                    {0, 0, 1, 0, 0, 0, 0, 0},
                    {kCounter, 1280},
                    1000},
        // Channels in any order are sampled in ascending order; a delay of 12.6 ADC
        // periods becomes 13: 1 / (3 / 120 + 13 / 120) = 7.5 kHz. 0.25 V at 0.5 V is 1024.
        AcquireCase{{"--unpaced", "--signal", "1:counter", "--signal", "3:dc:0.25", "--signal",
                     "5:counter"},
                    {"--channels", "5,1,3", "--ranges", "3,0,2", "--rate", "120", "--delay",
                     "0.105", "--points", "5000"},
                    "Rate=7.50kHz (Fadc=120.00kHz, delay=0.108 ms)",
                    {0, 1, 0, 1, 0, 1, 0, 0},
                    {0, 0, 0, 2, 0, 3, 0, 0},
                    {kCounter, 1024, kCounter},
                    5000},
        // Exactly one block, in real time; ranges default to 0.
        AcquireCase{{"--signal", "7:counter"},
                    {"--channels", "7", "--rate", "400", "--points", "8192"},
                    "Rate=400.00kHz (Fadc=400.00kHz, delay=0.000 ms)",
                    {0, 0, 0, 0, 0, 0, 0, 1},
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    {kCounter},
                    8192}));

// Emulator arguments that provoke one fault, added after the common ones, and a part of the
// message the tool must print.
struct FailedRunCase {
    std::vector<std::string> emulatorArgs;
    std::string message;
};

void PrintTo(const FailedRunCase &c, std::ostream *os) {
    for (const auto &word : c.emulatorArgs) *os << word << ' ';
}

class AcquireFailureTest : public ::testing::TestWithParam<FailedRunCase> {};

// A failed run must leave the destination as it was. The file is filled with "old" beforehand, so
// both overwriting and truncating it would show.
TEST_P(AcquireFailureTest, ReportedAndTheOldFileStays) {
    std::vector<std::string> emulatorArgs = {"--unpaced", "--signal", "0:counter"};
    emulatorArgs.insert(emulatorArgs.end(), GetParam().emulatorArgs.begin(),
                        GetParam().emulatorArgs.end());
    EmulatorProcess emulator(emulatorArgs);
    ASSERT_TRUE(emulator.ready());
    const std::string out = emulator.dir() + "/run.dat";
    testsupport::WriteFileBytes(out, "old");
    const CommandResult r = Cli({"acquire", "--channels", "0", "--rate", "400", "--points",
                                 "40000", "--out", out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, GetParam().message)) << r.output;
    EXPECT_EQ(testsupport::ReadFileBytes(out), "old");
    // Looks for leftovers whose names extend the destination's, such as a partly written file
    // beside it; run.dat itself lacks the final dot and does not match.
    for (const auto &entry : std::filesystem::directory_iterator(emulator.dir()))
        EXPECT_EQ(entry.path().string().find("run.dat."), std::string::npos) << entry.path();
}

// 40000 samples in blocks of 8192 take five blocks, so faults set to begin after one or two blocks
// still fall within the run. A block is 16384 bytes at 2 bytes a code, and 8192 / 400 is about 20
// ms, hence 2020 with the two seconds.
INSTANTIATE_TEST_SUITE_P(
    Faults, AcquireFailureTest,
    ::testing::Values(
        FailedRunCase{{"--fault", "refuse:fill-pars"}, "the module refused the ADC parameters"},
        FailedRunCase{{"--fault", "refuse:get-pars"}, "cannot read the ADC parameters"},
        FailedRunCase{{"--fault", "refuse:start"}, "cannot start the module"},
        FailedRunCase{{"--fault", "refuse:read,after=1"}, "reading block 2 failed"},
        FailedRunCase{{"--fault", "short:read"}, "block 1 came short: 8192 of 16384 bytes"},
        // 8192 samples at 400 kHz, plus two seconds.
        FailedRunCase{{"--fault", "stall:read"}, "no data for block 1 within 2020 ms"},
        FailedRunCase{{"--fault", "drop,after=2"}, "the module is no longer connected"}));

// The sum of the losses the emulator traced before it first reported one.
long LostBeforeReport(const std::vector<std::string> &trace) {
    // Losses traced after the first status=1117 line are not counted, because the tool's message
    // can cover only what was lost up to that report.
    long lost = 0;
    for (const std::string &line : trace) {
        if (Contains(line, "status=1117")) return lost;
        // rfind with position 0 matches only at the start of the line, so the words elsewhere in a
        // line add nothing.
        if (line.rfind("EVENT overflow", 0) == 0)
            lost += std::stol(testsupport::TraceField(line, "lost"));
    }
    // No report was traced at all; the caller's check for more than 0 rejects this as well as a
    // sum of 0.
    return -1;
}

// Runs without --unpaced, since samples can only be lost while the emulator keeps real time: 300
// ms at 400 kHz is 120,000 samples.
TEST(AcquireOverrunTest, SamplesLostToALateReaderFailTheRunAndAreCounted) {
    // Block 2 comes 300 ms late; meanwhile nothing asks for block 4, and 300 ms at
    // 400 kHz is more than the module's 65,536 samples can hold.
    EmulatorProcess emulator({"--signal", "0:counter", "--fault", "late:read:300,after=1,times=1"});
    ASSERT_TRUE(emulator.ready());
    const std::string out = emulator.dir() + "/run.dat";
    const CommandResult r =
        Cli({"acquire", "--channels", "0", "--rate", "400", "--points", "40000", "--out", out});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // The expected number comes from the emulator's own trace, as the exact loss depends on timing
    // and differs between runs.
    const long lost = LostBeforeReport(emulator.trace());
    ASSERT_GT(lost, 0) << r.output;
    EXPECT_TRUE(Contains(
        r.output, "qarn_cli: the module lost " + std::to_string(lost) + " samples before block 4"))
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The directory "missing" is not created by the test, so the failure must be reported as such,
// with exit code 1 and not the 2 used for bad arguments.
TEST(AcquireFileTest, UnwritableDestination) {
    EmulatorProcess emulator({"--unpaced"});
    ASSERT_TRUE(emulator.ready());
    const CommandResult r = Cli({"acquire", "--channels", "0", "--rate", "400", "--points", "10",
                                 "--out", emulator.dir() + "/missing/run.dat"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, "cannot create a file beside")) << r.output;
}

struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const UsageCase &c, std::ostream *os) {
    for (const auto &word : c.args) *os << word << ' ';
}

class AcquireUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Shows that acquire never opened the module by running ttl-in afterwards: the trace must then
// hold just two OPEN lines, those of ttl-in. An OPEN by acquire would raise the count.
TEST_P(AcquireUsageTest, RefusedBeforeTheModuleIsTouched) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    std::vector<std::string> args = {"acquire"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CommandResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.output, GetParam().message)) << r.output;
    ASSERT_EQ(Cli({"ttl-in"}).exitCode, 0);
    // Waits until the trace has caught up with both closings; counting the OPEN lines earlier
    // could miss some.
    EXPECT_TRUE(TraceCountReaches(emulator, "CLOSE ", 2));
    EXPECT_EQ(Count(emulator.trace(), "OPEN "), 2);
}

// Builds a valid argument list with some options changed. The words in changes go in pairs of name
// and value: a name from base replaces that option, an unknown one is added, and an empty value
// leaves the option out. So {"--rate", ""} gives --out x.dat --channels 0,1 --points 10.
std::vector<std::string> With(std::vector<std::string> changes) {
    std::vector<std::string> args = {"--out", "x.dat"};
    const std::vector<std::string> base = {"--channels", "0,1", "--rate", "100", "--points", "10"};
    for (std::size_t i = 0; i < base.size(); i += 2) {
        bool replaced = false;
        // Adding 1 to j rather than subtracting from size() avoids unsigned wrap-around when
        // changes is empty.
        for (std::size_t j = 0; j + 1 < changes.size(); j += 2)
            replaced = replaced || changes[j] == base[i];
        if (!replaced) args.insert(args.end(), {base[i], base[i + 1]});
    }
    for (std::size_t j = 0; j + 1 < changes.size(); j += 2)
        if (!changes[j + 1].empty()) args.insert(args.end(), {changes[j], changes[j + 1]});
    return args;
}

// 125001 points are allowed by themselves, being under 200000, but with 8 channels they make
// 1,000,008 codes, just over the product limit. Each case breaks one rule so that its message can
// be told from the others.
INSTANTIATE_TEST_SUITE_P(
    Arguments, AcquireUsageTest,
    ::testing::Values(
        UsageCase{With({"--channels", "0,8"}), "channel must be an integer from 0 to 7, not \"8\""},
        UsageCase{With({"--channels", "0,,1"}), "channel must be an integer"},
        UsageCase{With({"--channels", "1,1"}), "channel 1 given twice"},
        UsageCase{With({"--ranges", "0,4"}), "range must be an integer from 0 to 3"},
        UsageCase{With({"--ranges", "0,1,2"}), "give one range for each channel"},
        UsageCase{With({"--points", "0"}), "points must be an integer from 1 to 200000"},
        UsageCase{With({"--points", "200001"}), "points must be an integer from 1 to 200000"},
        UsageCase{With({"--channels", "0,1,2,3,4,5,6,7", "--points", "125001"}),
                  "points x channels must not exceed 1000000"},
        UsageCase{With({"--rate", "0"}), "rate must be a positive number"},
        UsageCase{With({"--rate", "-5"}), "rate must be a positive number"},
        UsageCase{With({"--rate", "fast"}), "rate must be a positive number"},
        UsageCase{With({"--rate", "inf"}), "rate must be a positive number"},
        UsageCase{With({"--delay", "-1"}), "delay must be a number of at least 0"},
        UsageCase{With({"--rate", ""}), "acquire needs --rate"},
        UsageCase{With({"--points", "10", "--extra", "1"}), "unknown option --extra for acquire"}));

TEST(AcquireLimitTest, LargestRunIsAccepted) {
    // 8 x 125,000 codes is exactly the limit; unpaced, so it takes a moment only.
    std::vector<std::string> args = {"--unpaced"};
    // The same counter on all channels makes every code in a frame equal, so the last frame can be
    // predicted from its index alone.
    for (int ch = 0; ch < 8; ++ch) args.insert(args.end(), {"--signal", std::to_string(ch) + ":counter"});
    EmulatorProcess emulator(args);
    ASSERT_TRUE(emulator.ready());
    const std::string out = emulator.dir() + "/big.dat";
    const CommandResult r = Cli({"acquire", "--channels", "0,1,2,3,4,5,6,7", "--rate", "400",
                                 "--points", "125000", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string file = testsupport::ReadFileBytes(out);
    // 8 * 125,000 codes of 2 bytes are 2,000,000 bytes after the 80-byte header.
    ASSERT_EQ(file.size(), 80u + 2'000'000u);
    // The last frame: 124,999 mod 4096 = 2119, so 71 on every channel.
    EXPECT_EQ(file.substr(file.size() - 16), [] {
        std::string frame;
        // Eight codes of 2 bytes match the 16 bytes cut from the end of the file; 2119 - 2048 =
        // 71.
        for (int ch = 0; ch < 8; ++ch) frame += Le16(71);
        return frame;
    }());
}

}  // namespace
