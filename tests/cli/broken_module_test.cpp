// qarn_cli against a module that breaks its word in ways the emulator never does: the
// tool fails with exit 1 and says why, instead of passing made-up data for a result.
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "tests/cli/cli_run.h"
#include "tests/support/fake_module.h"

namespace {

using namespace clitest;
using testsupport::FakeAnswer;
using testsupport::FakeRequest;

constexpr std::uint16_t kGetAdcPars = 0x41;
constexpr std::uint16_t kFillAdcPars = 0x42;
constexpr std::uint16_t kStartAdc = 0x43;
constexpr std::uint16_t kAdcSample = 0x45;

struct BrokenCase {
    const char *what;
    std::vector<std::string> args;  // "OUT" stands for a file in the module's directory
    // The broken answer, or none to answer as a sound module does.
    std::function<std::optional<FakeAnswer>(const FakeRequest &, bool filled)> breaks;
    std::string message;
    bool mayStart;  // whether the module may have been started before the failure
};

void PrintTo(const BrokenCase &c, std::ostream *os) {
    *os << c.what;
}

class BrokenModuleTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenModuleTest, FailsAndSaysWhy) {
    const BrokenCase &c = GetParam();
    ADC_PARS_QARN pars{};
    pars.ChannelsQuantity = 1;
    pars.AdcRate = pars.KadrRate = 120.0;
    bool filled = false;
    testsupport::FakeModule fake([&](const FakeRequest &r) {
        if (auto broken = c.breaks(r, filled)) return *broken;
        if (r.type == 1 && r.command == kFillAdcPars) filled = true;
        return testsupport::SoundModuleAnswer(r, pars);
    });
    ASSERT_TRUE(fake.ready());
    const std::string out = fake.dir() + "/run.dat";
    std::vector<std::string> args = c.args;
    for (auto &word : args)
        if (word == "OUT") word = out;
    const testsupport::CommandResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, c.message)) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out));
    if (c.mayStart) return;
    for (const FakeRequest &q : fake.requests()) {
        EXPECT_FALSE(q.type == 2 || (q.type == 1 && q.command == kStartAdc))
            << "the module was started";
    }
}

const std::vector<std::string> kAcquire = {"acquire",  "--channels", "0",     "--rate", "120",
                                           "--points", "20000",      "--out", "OUT"};

INSTANTIATE_TEST_SUITE_P(
    Modules, BrokenModuleTest,
    ::testing::Values(
        // A count of 16,384 bytes and not one of them sent.
        BrokenCase{"reads counted without their samples", kAcquire,
                   [](const FakeRequest &r, bool) -> std::optional<FakeAnswer> {
                       if (r.type != 2) return std::nullopt;
                       return FakeAnswer{true, 0, r.readBytes, {}};
                   },
                   // The second read may find the link gone before the first is seen.
                   "the module is no longer connected", true},
        BrokenCase{"a sample of one byte",
                   {"sample", "--channel", "0"},
                   [](const FakeRequest &r, bool) -> std::optional<FakeAnswer> {
                       if (r.type != 1 || r.command != kAdcSample) return std::nullopt;
                       return FakeAnswer{true, 0, 2, {0x34}};
                   },
                   "qarn_cli: cannot read a sample: the module is no longer connected",
                   false},
        // Waits sized from this would last about 31 days a block.
        BrokenCase{"a frame rate of 1e-12 kHz read back", kAcquire,
                   [](const FakeRequest &r, bool filled) -> std::optional<FakeAnswer> {
                       if (r.type != 1 || r.command != kGetAdcPars || !filled) return std::nullopt;
                       ADC_PARS_QARN absurd{};
                       absurd.ChannelsQuantity = 1;
                       absurd.AdcRate = 120.0;
                       absurd.KadrRate = 1e-12;
                       const auto *b = reinterpret_cast<const std::uint8_t *>(&absurd);
                       return FakeAnswer{true, 0, sizeof absurd, {b, b + sizeof absurd}};
                   },
                   "qarn_cli: cannot read the ADC parameters back: the module reported rates its "
                   "converter cannot have",
                   false}),
    [](const auto &test) {
        std::string name = test.param.what;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
