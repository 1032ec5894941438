// The command line, the signals and the faults: what is taken and what is refused.
#include <gtest/gtest.h>

#include "emulator/faults.h"
#include "emulator/options.h"
#include "emulator/signals.h"

namespace qarn::emu {
namespace {

// The impairment tests have a struct of the same name with other fields; the unnamed namespace
// keeps the two apart when both are linked into one program.
struct OptionCase {
    std::vector<std::string> args;
    ParseResult result;
    std::string why;  // a part of the reason, for Error
};

class OptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionsTest, ParsesOrRefuses) {
    Options options;
    std::string why;
    EXPECT_EQ(ParseOptions(GetParam().args, options, &why), GetParam().result);
    // The reason is compared only for errors. For Run and Help the third field of a row is left
    // empty and is not looked at.
    if (GetParam().result == ParseResult::Error) {
        EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
    }
}

// --help ends the parsing, so the unknown option after it goes unnoticed. A number must use up its
// whole text, which is why "1x" is refused, and hexadecimal is taken for --ttl-in. An option at
// the end with no value is reported differently from one given an empty value, as --slot and
// --trace show.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsTest,
    ::testing::Values(
        OptionCase{{}, ParseResult::Run, ""},
        OptionCase{
            {"--slot", "127", "--name", "Q", "--unpaced", "--loopback-ttl"}, ParseResult::Run, ""},
        OptionCase{{"--slot=5", "--ttl-in=0xA5", "--trace=t.txt"}, ParseResult::Run, ""},
        OptionCase{{"--dir", "/tmp/x", "--help", "--bogus"}, ParseResult::Help, ""},
        OptionCase{{"--bogus"}, ParseResult::Error, "unknown option --bogus"},
        OptionCase{{"stray"}, ParseResult::Error, "unknown option stray"},
        OptionCase{{"--slot", "128"}, ParseResult::Error, "--slot wants 0..127"},
        OptionCase{{"--slot", "-1"}, ParseResult::Error, "--slot wants 0..127"},
        OptionCase{{"--slot", "1x"}, ParseResult::Error, "--slot wants 0..127"},
        OptionCase{{"--slot"}, ParseResult::Error, "--slot wants a value"},
        OptionCase{{"--name", std::string(32, 'n')}, ParseResult::Error, "1 to 31 bytes"},
        OptionCase{{"--name", ""}, ParseResult::Error, "1 to 31 bytes"},
        OptionCase{{"--ttl-in", "256"}, ParseResult::Error, "--ttl-in wants 0..255"},
        OptionCase{{"--signal", "8:dc:1"}, ParseResult::Error, "CH 0..7"},
        OptionCase{{"--signal", "dc:1"}, ParseResult::Error, "CH 0..7"},
        OptionCase{{"--signal", "0:sine:50"}, ParseResult::Error, "expected sine:HZ:VOLTS"},
        OptionCase{{"--fault", "explode:read"}, ParseResult::Error, "kind must be"},
        OptionCase{{"--trace", ""}, ParseResult::Error, "--trace wants a file"}));

TEST(OptionsTest, KeepsTheValuesGivenAndDefaultsTheRest) {
    Options options;
    // The name fault stands before --name on the command line, yet it still decides the name
    // reported, so the order of the two does not matter.
    ASSERT_EQ(ParseOptions({"--slot", "9", "--signal", "3:counter", "--ttl-in", "0x3C", "--fault",
                            "name:Other", "--name", "Mine"},
                           options, nullptr),
              ParseResult::Run);
    EXPECT_EQ(options.slot, 9);
    EXPECT_TRUE(options.signals[3].counter);
    EXPECT_FALSE(options.signals[2].counter);
    EXPECT_EQ(options.signals[2].terms.size(), 1u);  // the default square wave
    EXPECT_EQ(options.ttlIn, 0x3C);
    // The configured name stays as given; the fault is applied only when ReportedName works out
    // what to report.
    EXPECT_EQ(options.name, "Mine");
    EXPECT_EQ(ReportedName(options), "Other");
}

TEST(OptionsTest, EveryDefaultSignalParses) {
    for (int c = 0; c < kChannels; ++c) {
        Signal signal;
        std::string why;
        // The defaults are plain text in the syntax of --signal, so the compiler cannot notice a
        // malformed one. Parsing each channel's text here does.
        EXPECT_TRUE(ParseSignal(DefaultSignalText(c), signal, &why)) << c << ": " << why;
    }
}

// `terms` is the number of parts joined by '+' and counts only when the text is taken. A counter
// has none, since it is a flag on the signal and not a term.
struct SignalCase {
    const char *text;
    bool ok;
    std::size_t terms;
};

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, ParsesOrRefuses) {
    Signal signal;
    std::string why;
    // ASSERT, not EXPECT: after a wrong verdict the signal or the reason would not be worth
    // checking, and the test ends here.
    ASSERT_EQ(ParseSignal(GetParam().text, signal, &why), GetParam().ok) << why;
    if (GetParam().ok) {
        EXPECT_EQ(signal.terms.size(), GetParam().terms);
    } else {
        EXPECT_FALSE(why.empty());
    }
}

// A '+' separates terms unless it belongs to an exponent: "dc:1e+0+sine:50:1" splits into
// "dc:1e+0" and "sine:50:1". Empty terms are refused, so a trailing or doubled '+' fails.
// Frequencies must be above zero, amplitudes must not be negative, and infinity and NaN are no
// numbers here. Only a sine takes a phase, and a counter cannot be mixed with other terms.
INSTANTIATE_TEST_SUITE_P(
    Table, SignalTest,
    ::testing::Values(SignalCase{"dc:1.5", true, 1}, SignalCase{"dc:-0.25", true, 1},
                      SignalCase{"dc:1e+0+sine:50:1", true, 2},  // '+' inside a number
                      SignalCase{"sine:1000:2:90", true, 1}, SignalCase{"square:500:1.5", true, 1},
                      SignalCase{"triangle:100:3", true, 1}, SignalCase{"noise:0.05", true, 1},
                      SignalCase{"dac", true, 1}, SignalCase{"dac+dc:0.1+noise:0.01", true, 3},
                      SignalCase{"counter", true, 0}, SignalCase{"", false, 0},
                      SignalCase{"dc", false, 0}, SignalCase{"dc:1:2", false, 0},
                      SignalCase{"dc:abc", false, 0}, SignalCase{"dc:inf", false, 0},
                      SignalCase{"dc:nan", false, 0}, SignalCase{"sine:0:1", false, 0},
                      SignalCase{"sine:-5:1", false, 0}, SignalCase{"sine:50:-1", false, 0},
                      SignalCase{"square:50:1:30", false, 0}, SignalCase{"noise:-1", false, 0},
                      SignalCase{"dac:1", false, 0}, SignalCase{"counter+dc:1", false, 0},
                      SignalCase{"dc:1+", false, 0}, SignalCase{"dc:1++dc:2", false, 0},
                      SignalCase{"saw:50:1", false, 0}));

struct FaultCase {
    const char *text;
    bool ok;
    FaultKind kind;
    FaultTarget target;
    // Counts only together with a Command target. The `mem` command has code 0, the same value
    // that rules for other targets carry, so the target has to be compared as well.
    std::uint16_t command;
    std::uint32_t lateMs;
    std::uint64_t after;
    // No value means that the fault has no limit and goes on hitting.
    std::optional<std::uint64_t> times;
};

class FaultRuleTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultRuleTest, ParsesOrRefuses) {
    const FaultCase &c = GetParam();
    FaultRule rule;
    std::string why;
    ASSERT_EQ(ParseFault(c.text, rule, &why), c.ok) << why;
    // For refused texts the remaining columns of the row are mere fillers; the rule may be partly
    // filled and is not compared.
    if (!c.ok) return;
    EXPECT_EQ(rule.kind, c.kind);
    EXPECT_EQ(rule.target, c.target);
    EXPECT_EQ(rule.command, c.command);
    EXPECT_EQ(rule.lateMs, c.lateMs);
    EXPECT_EQ(rule.after, c.after);
    EXPECT_EQ(rule.times, c.times);
}

// Short names to keep the rows of the table on one line. R also appears in the drop rows, because
// a drop names no target and the rule then holds Read.
constexpr auto R = FaultTarget::Read;
constexpr auto C = FaultTarget::Command;
constexpr auto no = std::nullopt;

// A delay is required for `late` and refused for other kinds, and 600001 ms is too long. A drop
// takes no target and hits once unless times= says otherwise, while the other kinds have no limit.
// times=0 is refused, as are a repeated key, an unknown key and a trailing comma.
INSTANTIATE_TEST_SUITE_P(
    Table, FaultRuleTest,
    ::testing::Values(
        FaultCase{"refuse:read", true, FaultKind::Refuse, R, 0, 0, 0, no},
        FaultCase{"stall:write,after=3", true, FaultKind::Stall, FaultTarget::Write, 0, 0, 3, no},
        FaultCase{"short:ctl,times=2", true, FaultKind::Short, FaultTarget::Ctl, 0, 0, 0, 2},
        FaultCase{"late:pipe-reset:250,after=1,times=4", true, FaultKind::Late,
                  FaultTarget::PipeReset, 0, 250, 1, 4},
        FaultCase{"refuse:name", true, FaultKind::Refuse, C, 0x40, 0, 0, no},
        FaultCase{"late:name:1500", true, FaultKind::Late, C, 0x40, 1500, 0, no},
        FaultCase{"short:get-pars", true, FaultKind::Short, C, 0x41, 0, 0, no},
        FaultCase{"refuse:setdac", true, FaultKind::Refuse, C, 13, 0, 0, no},
        FaultCase{"refuse:mem", true, FaultKind::Refuse, C, 0, 0, 0, no},
        FaultCase{"stall:ttl", true, FaultKind::Stall, C, 12, 0, 0, no},
        FaultCase{"drop", true, FaultKind::Drop, R, 0, 0, 0, 1},
        FaultCase{"drop,after=2,times=3", true, FaultKind::Drop, R, 0, 0, 2, 3},
        FaultCase{"refuse", false, {}, R, 0, 0, 0, no},
        FaultCase{"refuse:disk", false, {}, R, 0, 0, 0, no},
        FaultCase{"late:read", false, {}, R, 0, 0, 0, no},
        FaultCase{"late:read:x", false, {}, R, 0, 0, 0, no},
        FaultCase{"late:read:600001", false, {}, R, 0, 0, 0, no},
        FaultCase{"short:read:10", false, {}, R, 0, 0, 0, no},
        FaultCase{"drop:read", false, {}, R, 0, 0, 0, no},
        FaultCase{"refuse:read,times=0", false, {}, R, 0, 0, 0, no},
        FaultCase{"refuse:read,after=1,after=2", false, {}, R, 0, 0, 0, no},
        FaultCase{"refuse:read,every=2", false, {}, R, 0, 0, 0, no},
        FaultCase{"refuse:read,", false, {}, R, 0, 0, 0, no}));

// After "name:" nothing is split any more, so colons and commas become part of the name. It
// follows that a name fault cannot carry after= or times=. The length limits are those of --name:
// empty and 32 bytes are both refused.
TEST(FaultRuleTest, NameFaultsTakeTheRestVerbatim) {
    FaultRule rule;
    ASSERT_TRUE(ParseFault("name:A:b,c", rule, nullptr));
    EXPECT_EQ(rule.kind, FaultKind::Name);
    EXPECT_EQ(rule.name, "A:b,c");
    EXPECT_FALSE(ParseFault("name:", rule, nullptr));
    EXPECT_FALSE(ParseFault("name:" + std::string(32, 'x'), rule, nullptr));
}

}  // namespace
}  // namespace qarn::emu
