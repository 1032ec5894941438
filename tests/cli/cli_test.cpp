// qarn_cli's single actions, listing and argument handling, run as a process against
// a real emulator.
#include <gtest/gtest.h>

#include "tests/cli/cli_run.h"

namespace {

using namespace clitest;
using testsupport::CommandResult;
using testsupport::EmulatorProcess;

// The second emulator is given the first one's directory, so a single listing finds both. The
// whole output is compared exactly, which fixes ascending slot order and one line per module;
// since Cli joins standard output and error, a stray warning would fail the test too.
TEST(CliListTest, EachSlotWithItsName) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    testsupport::ExtraEmulator fifth(emulator.dir(), 5, {"--name", "Other"});
    ASSERT_TRUE(fifth.ready());
    const CommandResult r = Cli({"list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "slot 0: Qarn\nslot 5: Other\n");
    EXPECT_EQ(Cli({"list", "--slot", "5"}).output, "slot 5: Other\n");
}

// The tool inherits ORVDEV_DIR from the test process, so it has to be set before Cli runs.
// Pointing it at a new temporary directory makes the search come up empty, which counts as a
// failure (exit 1) and not as an empty list.
TEST(CliListTest, NoModuleAnywhere) {
    testsupport::TempDir dir;
    setenv("ORVDEV_DIR", dir.path().c_str(), 1);
    const CommandResult r = Cli({"list"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, "no module found")) << r.output;
    EXPECT_EQ(Cli({"ttl-in"}).exitCode, 1);
}

TEST(CliSampleTest, CodeAndVolts) {
    EmulatorProcess emulator({"--signal", "3:dc:1.0", "--signal", "4:dc:-9"});
    ASSERT_TRUE(emulator.ready());
    // 1.0 V is 1280 codes at 1.6 V full scale, 409.6 at 5 V; -9 V clips.
    EXPECT_EQ(Cli({"sample", "--channel", "3", "--range", "1"}).output, "code=1280 volts=1.000000\n");
    // The volts are worked out from the rounded code, not from the input: 409.6 rounds to 410, and
    // 410 x 5 / 2048 = 1.000977. Printing the signal's own 1.0 here would be wrong.
    EXPECT_EQ(Cli({"sample", "--channel", "3"}).output, "code=410 volts=1.000977\n");
    // Range 3 has a full scale of 0.16 V, so the clipped code -2048 reads as exactly -0.16 V.
    EXPECT_EQ(Cli({"sample", "--channel", "4", "--range", "3"}).output, "code=-2048 volts=-0.160000\n");
}

TEST(CliDigitalTest, InputsAsWordAndLines) {
    EmulatorProcess emulator({"--ttl-in", "0xA5"});
    ASSERT_TRUE(emulator.ready());
    const CommandResult r = Cli({"ttl-in"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "inputs=0x00A5\nlines: 0=1 1=0 2=1 3=0 4=0 5=1 6=0 7=1\n");
}

// Writing and reading are separate runs of the tool, so the value read back must have been held by
// the emulator between them.
TEST(CliDigitalTest, OutputsLoopBack) {
    EmulatorProcess emulator({"--loopback-ttl"});
    ASSERT_TRUE(emulator.ready());
    const CommandResult out = Cli({"ttl-out", "0x81"});
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.output, "outputs=0x81\n");
    EXPECT_EQ(Cli({"ttl-in"}).output, "inputs=0x0081\nlines: 0=1 1=0 2=0 3=0 4=0 5=0 6=0 7=1\n");
    EXPECT_EQ(Cli({"ttl-out", "6"}).exitCode, 0);
    EXPECT_TRUE(Contains(Cli({"ttl-in"}).output, "inputs=0x0006\n"));
}

TEST(CliDacTest, ChannelSevenFollows) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    const CommandResult dac = Cli({"dac", "1024"});
    EXPECT_EQ(dac.exitCode, 0);
    EXPECT_EQ(dac.output, "dac=1024\n");
    EXPECT_EQ(Cli({"sample", "--channel", "7"}).output, "code=1024 volts=2.500000\n");
    EXPECT_EQ(Cli({"dac", "-512"}).exitCode, 0);
    EXPECT_EQ(Cli({"sample", "--channel", "7"}).output, "code=-512 volts=-1.250000\n");
}

// The emulator sits on slot 3 with nothing below it, so the search must pass over empty slots. A
// slot named with --slot is taken literally: asking for slot 2 fails and does not fall back to the
// module on slot 3.
TEST(CliSlotTest, DefaultIsTheFirstSlotWithAModule) {
    EmulatorProcess emulator({"--ttl-in", "0x11"}, 3);
    ASSERT_TRUE(emulator.ready());
    EXPECT_TRUE(Contains(Cli({"ttl-in"}).output, "inputs=0x0011"));
    EXPECT_TRUE(Contains(Cli({"ttl-in", "--slot", "3"}).output, "inputs=0x0011"));
    const CommandResult r = Cli({"ttl-in", "--slot", "2"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, "no module on slot 2")) << r.output;
}

// The fault is handed to the emulator's --fault option; the message is what must follow "qarn_cli:
// " in the output.
struct FailureCase {
    std::string fault;
    std::vector<std::string> args;
    std::string message;
};

// GoogleTest finds this by the type's namespace and uses it to show the parameter when a case
// fails.
void PrintTo(const FailureCase &c, std::ostream *os) {
    *os << c.fault;
}

class CliFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Exit 1 marks a failure met while working with the module, as against 2 for arguments that are
// refused. The program's prefix is part of the text searched for, so the message must come
// straight after it.
TEST_P(CliFailureTest, ModuleFailureIsReported) {
    EmulatorProcess emulator({"--fault", GetParam().fault});
    ASSERT_TRUE(emulator.ready());
    const CommandResult r = Cli(GetParam().args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, "qarn_cli: " + GetParam().message)) << r.output;
}

// The stalled case also fixes the reason after the colon; the others fix just the action that
// failed. In the last case the sole module refuses its name, which makes the whole listing fail.
INSTANTIATE_TEST_SUITE_P(
    Faults, CliFailureTest,
    ::testing::Values(
        FailureCase{"refuse:ttl-in", {"ttl-in"}, "cannot read the digital inputs"},
        FailureCase{"stall:ttl-out", {"ttl-out", "1"}, "cannot set the digital outputs: the module did not answer in time"},
        FailureCase{"refuse:dac", {"dac", "5"}, "cannot set the DAC"},
        FailureCase{"short:sample", {"sample", "--channel", "0"}, "cannot read a sample"},
        FailureCase{"refuse:name", {"list"}, "no module gave its name"}));

// Under the same fault the slot still gets its line, with a reason in brackets whose wording is
// left open.
TEST(CliListTest, ModuleWithoutANameIsShown) {
    EmulatorProcess emulator({"--fault", "refuse:name"});
    ASSERT_TRUE(emulator.ready());
    EXPECT_TRUE(Contains(Cli({"list"}).output, "slot 0: no name ("));
}

struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const UsageCase &c, std::ostream *os) {
    for (const auto &word : c.args) *os << word << ' ';
}

class CliUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageTest, RefusedBeforeTheModuleIsTouched) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    const CommandResult r = Cli(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.output, GetParam().message)) << r.output;
    // A later command's two connections are the first the module sees.
    ASSERT_EQ(Cli({"ttl-in"}).exitCode, 0);
    // The trace arrives late, so both CLOSE lines are awaited before the OPEN lines are counted.
    // Had the refused command opened the module, there would be more than two.
    EXPECT_TRUE(TraceCountReaches(emulator, "CLOSE ", 2));
    EXPECT_EQ(Count(emulator.trace(), "OPEN "), 2);
}

// The numeric cases sit one past the end of their range: channel 8, range 4, mask 0x100 (256), DAC
// code 32768, slot 128. An empty command line gets the usage text but still exits with 2.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageTest,
    ::testing::Values(
        UsageCase{{}, "usage:"},
        UsageCase{{"scan"}, "unknown command \"scan\""},
        UsageCase{{"sample"}, "sample needs --channel"},
        UsageCase{{"sample", "--channel", "8"}, "channel must be an integer from 0 to 7"},
        UsageCase{{"sample", "--channel", "1", "--range", "4"}, "range must be an integer from 0 to 3"},
        UsageCase{{"sample", "--channel", "1", "--rate", "4"}, "unknown option --rate for sample"},
        UsageCase{{"ttl-out"}, "ttl-out takes 1 argument, not 0"},
        UsageCase{{"ttl-out", "0x100"}, "output mask must be an integer from 0 to 255"},
        UsageCase{{"ttl-out", "twelve"}, "output mask must be an integer"},
        UsageCase{{"dac", "32768"}, "DAC code must be an integer from -32768 to 32767"},
        UsageCase{{"dac", "1", "2"}, "dac takes 1 argument, not 2"},
        UsageCase{{"ttl-in", "--slot", "128"}, "slot must be an integer from 0 to 127"},
        UsageCase{{"ttl-in", "--slot"}, "option --slot needs a value"}));

// Searching backwards from position 0 can match just at the start, so nothing may be printed ahead
// of the usage line. Help after a command succeeds although the command's other options are
// absent.
TEST(CliHelpTest, HelpGoesToStandardOutput) {
    const CommandResult r = Cli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output.rfind("usage: qarn_cli", 0), 0u) << r.output;
    EXPECT_EQ(Cli({"acquire", "--help"}).exitCode, 0);
}

}  // namespace
