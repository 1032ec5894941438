// Each way the module can fail a run: both lights red, no hang, and the next pass after
// the fault has cleared is green again.
#include <gtest/gtest.h>

#include <filesystem>

#include "acquisition/read_thread.h"
#include "acquisition/run_control.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/trace_tools.h"

namespace {

// Injects faults into an emulated or fake module and checks how a pass fails and whether the next
// one works. Each parameter case runs two passes on one module: the first meets the fault and must
// publish nothing, the second must bring good data. The separate tests cover a buffer overflow,
// impossible rates read back from the module, and a module restarted between passes. Results are
// read from the shared globals and the panel, so DataOn is cleared wherever an earlier pass could
// have set it.
struct FaultCase {
    const char *fault;
    bool large;
    unsigned short error;  // 0: any failure
};

std::string CaseName(const ::testing::TestParamInfo<FaultCase> &param) {
    // Test names may hold only letters, digits and underscores, and the fault strings contain
    // colons, commas and equals signs, so the index is used.
    return "Case" + std::to_string(param.index);
}

class RunFaultsTest : public AcquisitionTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RunFaultsTest, FailsRedThenRecovers) {
    const FaultCase &c = GetParam();
    std::vector<std::string> args = AllCounters();
    args.push_back("--fault");
    args.push_back(c.fault);
    Start(args);
    RatekHz = 400.0;
    if (c.large) {
        // A sample count of 131,072 or more selects the read thread; the other branch has 2,000
        // and is read in one request.
        Channels({0, 1, 2, 3}, 40000);  // 160,000 samples: the read thread
    } else {
        Channels({0, 1}, 1000);
    }

    RunSoft();
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(ErrorColor(), kColorRed);
    EXPECT_EQ(DataOn, 0);
    // The get-pars and fill-pars cases fail while the module is being configured, before any
    // transfer, so they pin no transfer error number.
    if (c.error != 0) {
        EXPECT_EQ(ReadThreadErrorNumber, c.error);
    }

    // Nothing is reset in between: the second pass has to recover from whatever the first left
    // behind.
    RunSoft();
    EXPECT_EQ(StatusColor(), kColorGreen) << "the fault hit once; this pass must work";
    EXPECT_EQ(ErrorColor(), kColorRed) << "the error light stays red";
    EXPECT_EQ(DataOn, 1);
    const int n = DataNch;
    // Only the first column of each frame is compared; a lost or repeated frame would already
    // shift it.
    for (int i = 0; i < DataNPoints; ++i) ASSERT_EQ(Data[i * n], CounterCode(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RunFaultsTest,
    ::testing::Values(FaultCase{"refuse:read,times=1", false, kReadErrorRequest},
                      FaultCase{"refuse:read,after=2,times=1", true, kReadErrorRequest},
                      FaultCase{"refuse:start,times=1", false, kReadErrorStart},
                      FaultCase{"refuse:start,times=1", true, kReadErrorStart},
                      FaultCase{"refuse:get-pars,times=1", false, 0},
                      FaultCase{"refuse:fill-pars,times=1", true, 0},
                      FaultCase{"stall:read,after=3,times=1", true, kReadErrorTimeout},
                      FaultCase{"short:read,after=1,times=1", true, kReadErrorRequest},
                      FaultCase{"short:read,times=1", false, kReadErrorRequest},
                      FaultCase{"drop,after=2", true, 0},
                      FaultCase{"refuse:stop,after=1,times=1", true, kReadErrorStop}),
    CaseName);

// The sum of the losses the emulator traced before it first reported one.
long LostBeforeReport(const std::vector<std::string> &trace) {
    // Overflows may be traced several times before a read reports them, so they are added up.
    // Later losses are left out because the pass has its number by then. A trace with no report
    // gives -1, which fails the caller's check for a positive count.
    long lost = 0;
    for (const std::string &line : trace) {
        if (line.find("status=1117") != std::string::npos) return lost;
        if (line.rfind("EVENT overflow", 0) == 0)
            lost += std::stol(testsupport::TraceField(line, "lost"));
    }
    return -1;
}

TEST_F(AcquisitionTest, SamplesLostToALateReaderFailThePassInWords) {
    // Block 2 comes 300 ms late, so block 4 is asked for only after 300 ms at 400 kHz:
    // more than the module's 65,536 samples can hold.
    std::vector<std::string> args = AllCounters();
    // At 400 kHz, 300 ms brings 120,000 samples, nearly twice what the module can hold.
    args.insert(args.end(), {"--fault", "late:read:300,after=1,times=1"});
    Start(args);
    RatekHz = 400.0;
    Channels({0, 1, 2, 3}, 40000);
    DataOn = 0;

    RunSoft();
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(DataOn, 0) << "a block with a gap is no data";
    EXPECT_EQ(ReadThreadErrorNumber, kReadErrorRequest);
    EXPECT_EQ(ReadFailureCause, ERROR_DATA_OVERRUN);
    const long lost = LostBeforeReport(Trace());
    ASSERT_GT(lost, 0);
    EXPECT_EQ(ReadSamplesLost, static_cast<std::uint32_t>(lost));
    const std::string text = testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
    // The text is matched as a prefix that stops at the stem of the word, because its ending
    // changes with the count.
    EXPECT_EQ(text.rfind("Сбор прерван: модуль потерял " + std::to_string(lost) + " отсчёт", 0), 0u)
        << text;
    // The rate is a global that outlives the test, so it is set back.
    RatekHz = 120.0;
}

TEST_F(AcquisitionTest, RatesNoConverterHasAreRefusedBeforeAnyWait) {
    // Read back after the fill: a pass sized from this would wait about 31 days.
    ADC_PARS_QARN pars{};
    pars.ChannelsQuantity = 1;
    pars.AdcRate = pars.KadrRate = 120.0;
    bool filled = false;
    StartFake([&](const testsupport::FakeRequest &r) {
        // Rates turn absurd only after a fill request has been seen. Reads before it get the sound
        // values, so the pass gets as far as checking what the module says it will run.
        if (r.type == 1 && r.command == 0x41 && filled) {
            ADC_PARS_QARN absurd = pars;
            absurd.AdcRate = absurd.KadrRate = 1e-12;
            const auto *b = reinterpret_cast<const std::uint8_t *>(&absurd);
            return testsupport::FakeAnswer{true, 0, sizeof absurd, {b, b + sizeof absurd}};
        }
        if (r.type == 1 && r.command == 0x42) filled = true;
        return testsupport::SoundModuleAnswer(r, pars);
    });
    Channels({0}, 1000);

    RunSoft();
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(DataOn, 0);
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT),
              "Настройка сбора: модуль сообщил частоты, которых его АЦП не даёт; проверьте модуль");
    // The refusal must come before both the start command and any read, since a read is where the
    // endless wait would be.
    for (const testsupport::FakeRequest &q : fake_->requests())
        EXPECT_FALSE(q.type == 2 || (q.type == 1 && q.command == 0x43)) << "the pass was started";
}

TEST_F(AcquisitionTest, TheFirstPassAfterTheModuleRestartedWhileIdleWorks) {
    Start(AllCounters());
    Channels({0, 1}, 1000);
    RunSoft();
    ASSERT_EQ(StatusColor(), kColorGreen);
    const std::string dir = emulator_->dir();
    emulator_->kill();
    // A Unix socket path that still exists cannot be bound again, so the killed emulator's file is
    // removed before its successor starts in the same directory.
    std::filesystem::remove(emulator_->socketPath());
    testsupport::ExtraEmulator restarted(dir, 0, AllCounters());
    ASSERT_TRUE(restarted.ready());

    // Cleared so that the block of the first pass cannot stand in for the second. One call has to
    // succeed, with no failed pass in between to notice the lost connection.
    DataOn = 0;
    RunSoft();
    EXPECT_EQ(StatusColor(), kColorGreen)
        << testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
    ASSERT_EQ(DataOn, 1);
    for (int i = 0; i < DataNPoints; ++i) ASSERT_EQ(Data[i * 2], CounterCode(i)) << i;
}

}  // namespace
