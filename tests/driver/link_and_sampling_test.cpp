// The link-test and sampling-test buttons against the emulated module.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "devlink/module_commands.h"
#include "driver/link_and_sampling.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/temp_dir.h"

namespace drivertest {
namespace {

const char kPassed[] = "Тест пройден успешно";
// Start and stop share request code 3 and differ in the value word, 1 or 0.
const std::string kStart = "0100030001000000";
const std::string kStop = "0100030000000000";

// Sets the acquisition globals that the sampling buttons read. The tests that reach the parameter
// block rely on these channels, gains and rate.
class SamplingTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        // Channels 2 and 5 are on. Their gains are 0x101, sent as 01, and 3, so the block carries
        // gains 0103 and channels 0205.
        const int on[8] = {0, 0, 1, 0, 0, 1, 0, 0};
        // Only the low byte of a gain is sent; disabled channels send nothing.
        const int gains[8] = {2, 2, 0x101, 2, 2, 3, 2, 2};
        std::copy(on, on + 8, ChannelOn);
        std::copy(gains, gains + 8, ChannelArrayGain);
        Rate = 1000;
    }

    // Flattens the trace to one string per request, so that a whole sequence can be compared by
    // position. A pipe reset has no record of its own and is written as "reset".
    std::vector<std::string> RecordsSent() {
        std::vector<std::string> records;
        for (const TracedControl &c : DirectRequests(emulator_->trace()))
            records.push_back(c.code == qarn::CTL_PIPE_RESET ? "reset" : c.in);
        return records;
    }
};

TEST_F(DriverTest, LinkTestPassesOnAModuleThatAnswersThreeFour) {
    StartModule();
    // Old text in the message field shows that the test replaces it rather than finding the field
    // already right.
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "старое");
    EXPECT_EQ(Click(kTestLinkButton), 0);
    EXPECT_EQ(Message(), kPassed);
    EXPECT_EQ(StatusColor(), kColorUntouched);
    EXPECT_EQ(ErrorColor(), kColorUntouched);
    const auto sent = DirectRequests(emulator_->trace());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].in, "0100000000000000");
    EXPECT_EQ(sent[0].outlen, 2u);
}

// The module's memory is fixed, so only a reply that never fully arrives can be wrong;
// every such case is judged on the bytes: code 2.
struct LinkFaultCase {
    const char *name;
    // Passed to the emulator's --fault option as it stands.
    const char *fault;
    const char *status;  // the status line: what failed and why
};

void PrintTo(const LinkFaultCase &c, std::ostream *os) {
    *os << c.name;
}

// A short reply and a refusal read the same to the program, as a wrong byte count; only the
// stalled read ends by the one-second time-out and has its own reason.
const LinkFaultCase kLinkFaults[] = {
    {"ShortReplyHoldsThreeAndZero", "short:mem",
     "Тест связи: ответ не получен целиком; модуль ответил не тем числом байт"},
    {"RefusedReadHoldsNothing", "refuse:mem",
     "Тест связи: ответ не получен целиком; модуль ответил не тем числом байт"},
    {"StalledReadHoldsNothing", "stall:mem",
     "Тест связи: ответ не получен целиком; модуль не ответил за 1 с"},
};

class LinkFaultTest : public DriverTest, public ::testing::WithParamInterface<LinkFaultCase> {};

TEST_P(LinkFaultTest, ShowsErrorCodeTwo) {
    StartModule({"--fault", GetParam().fault});
    // The click reports 0 even though the test fails: the outcome is told through the panel, not
    // the return value.
    EXPECT_EQ(Click(kTestLinkButton), 0);
    EXPECT_EQ(Message(), "Error Code=2");
    EXPECT_EQ(StatusColor(), kColorUntouched);
    EXPECT_EQ(StatusText(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Link, LinkFaultTest, ::testing::ValuesIn(kLinkFaults), CaseName());

TEST_F(DriverTest, APassedLinkTestLeavesNoEarlierReasonStanding) {
    // The fault is used up by the first read, so the second click meets a healthy module and must
    // clear the reason the first one left.
    StartModule({"--fault", "refuse:mem,times=1"});
    EXPECT_EQ(Click(kTestLinkButton), 0);
    EXPECT_EQ(Message(), "Error Code=2");
    EXPECT_NE(StatusText(), "");
    EXPECT_EQ(Click(kTestLinkButton), 0);
    EXPECT_EQ(Message(), kPassed);
    EXPECT_EQ(StatusText(), "");
}

TEST_F(DriverTest, LinkTestWithoutADeviceShowsErrorCodeTwo) {
    testsupport::TempDir empty;
    // An empty device directory makes the reconnect find nothing and leave INVALID_HANDLE_VALUE,
    // unlike the null handle of a channel that was never opened.
    setenv("ORVDEV_DIR", empty.path().c_str(), 1);
    ASSERT_EQ(Click(kReconnectButton), 0);
    ASSERT_EQ(hDevice, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Click(kTestLinkButton), 0);
    EXPECT_EQ(Message(), "Error Code=2");
    // The text is also left in the shared buffer `cstr`, not just on the panel.
    EXPECT_STREQ(cstr, "Error Code=2");
    EXPECT_EQ(StatusText(),
              "Тест связи: прямой канал не открыт, устройство не найдено; запустите модуль или "
              "эмулятор и нажмите «Переподключить»");
}

TEST_F(DriverTest, TheStopButtonEndsALinkTestThatWaitsAndTheRequestIsCancelled) {
    StartModule({"--fault", "stall:mem"});
    // The click below does not return until the link test ends, so the stop has to come from a
    // timer that fires inside its wait. That works because the wait keeps handling window events;
    // 150 ms is well inside the one-second time-out.
    QTimer::singleShot(150, [] { qarn::ui::testing::Click(ManualPanelHandle, kStopButton); });
    EXPECT_EQ(Click(kTestLinkButton), 0);
    EXPECT_EQ(Message(), "Error Code=2");
    // A time-out would say "не ответил за 1 с": the stop, taken while the window
    // answered, ended the wait first.
    EXPECT_EQ(StatusText(), "Тест связи прерван кнопкой «Стоп потока»");
    EXPECT_TRUE(WaitForTrace(*emulator_, "CANCEL"));
    // The flag must be down again, or the stop would carry over to the next operation that looks
    // at it.
    EXPECT_EQ(StopCommandFlag, 0);
}

TEST_F(DriverTest, NoSecondTestStartsWhileOneWaits) {
    StartModule({"--fault", "stall:mem"});
    std::string refused;
    // The second button is pressed while the first click is still waiting. The status line is
    // copied at once, because the link test writes its own result there when it times out.
    // Capturing `refused` by reference works as the click below outlasts the timer.
    QTimer::singleShot(100, [&refused] {
        qarn::ui::testing::Click(ManualPanelHandle, kTestRunButton);
        char text[512] = "";
        GetCtrlVal(ManualPanelHandle, MAIN_STATUS_TEXT, text, sizeof text);
        refused = text;
    });
    EXPECT_EQ(Click(kTestLinkButton), 0);
    EXPECT_EQ(refused,
              "Пуск теста не начат: идёт тест связи; дождитесь конца или нажмите «Стоп потока»");
    const auto sent = DirectRequests(emulator_->trace());
    ASSERT_EQ(sent.size(), 1u) << "only the link test's read went out";
    // Neither the refused start nor the finished link test may leave the busy mark set, which
    // would block later tests.
    EXPECT_EQ(AcquisitionBusy, 0);
}

TEST_F(DriverTest, LinkTestBeforeAnyReconnectShowsErrorCodeTwo) {
    // No StartModule here: the handle is still the null that SetUp stored, and the failure comes
    // without any emulator running.
    EXPECT_EQ(Click(kTestLinkButton), 0);
    EXPECT_EQ(Message(), "Error Code=2");
    EXPECT_EQ(LastErrorNumber, 1001);
    EXPECT_EQ(StatusText(), "Тест связи: прямой канал ещё не открыт; нажмите «Переподключить»");
    EXPECT_EQ(StatusColor(), kColorUntouched) << "the link test leaves the lights alone";
}

TEST_F(DriverTest, LinkTestActsOnTheCommitOnly) {
    StartModule();
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "старое");
    // Calls the callback directly with an event other than the commit. The link test ignores it,
    // while the sampling buttons run on such events too.
    EXPECT_EQ(TEST_LINK_F(ManualPanelHandle, kTestLinkButton, 2, nullptr, 0, 0), 0);
    EXPECT_EQ(Message(), "старое");
    EXPECT_TRUE(DirectRequests(emulator_->trace()).empty());
}

// The order matters: parameters first, then the pipe reset, then the start, so the pipe is reset
// before the module begins to send.
TEST_F(SamplingTest, StartLoadsTheEnabledChannelsResetsThePipeAndStarts) {
    StartModule();
    EXPECT_EQ(Click(kTestRunButton), 0);
    const auto sent = DirectRequests(emulator_->trace());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].in, "0000040000000000");
    EXPECT_EQ(sent[0].outlen, 20u);
    // A5, count 2, rate 1000 as E803, gains 01 and 03, channels 02 and 05, then twelve zero bytes
    // to fill the 20.
    EXPECT_EQ(sent[0].out, "A502E80301030205" + std::string(24, '0'));
    EXPECT_EQ(sent[1].code, qarn::CTL_PIPE_RESET);
    EXPECT_EQ(sent[2].in, kStart);
    EXPECT_EQ(StatusColor(), kColorGreen);
    EXPECT_EQ(ErrorColor(), kColorUntouched);
    EXPECT_EQ(StatusText(), "");
    EXPECT_TRUE(TraceHas(emulator_->trace(), "EVENT start"));
}

TEST_F(SamplingTest, StopSendsTheStopSequence) {
    StartModule();
    ASSERT_EQ(Click(kTestRunButton), 0);
    EXPECT_EQ(Click(kTestStopButton), 0);
    const auto records = RecordsSent();
    // Three records from the start come first, so the stop sequence is at 3 and 4: the command,
    // then the reset.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[3], kStop);
    EXPECT_EQ(records[4], "reset");
    EXPECT_EQ(StatusColor(), kColorGreen);
    EXPECT_TRUE(TraceHas(emulator_->trace(), "EVENT stop"));
}

TEST_F(SamplingTest, NoEnabledChannelSendsNothingAndShowsSuccess) {
    StartModule();
    // With nothing to sample there is no request at all, not even a reset, and the light still
    // turns green.
    std::fill(ChannelOn, ChannelOn + 8, 0);
    EXPECT_EQ(Click(kTestRunButton), 0);
    EXPECT_TRUE(RecordsSent().empty());
    EXPECT_EQ(StatusColor(), kColorGreen);
}

TEST_F(SamplingTest, EveryEventRunsTheWholeSequence) {
    StartModule();
    // These callbacks do not look at the event. Three calls of three records each plus one stop of
    // two make 11; run r begins at record 3 * r, and the stop at 9.
    for (int event : {0, 2, 3})
        EXPECT_EQ(TEST_RUN_F(ManualPanelHandle, kTestRunButton, event, nullptr, 0, 0), 0);
    EXPECT_EQ(TEST_STOP_F(ManualPanelHandle, kTestStopButton, 2, nullptr, 0, 0), 0);
    const auto records = RecordsSent();
    ASSERT_EQ(records.size(), 11u);
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(records[3 * run], "0000040000000000");
        EXPECT_EQ(records[3 * run + 1], "reset");
        EXPECT_EQ(records[3 * run + 2], kStart);
    }
    EXPECT_EQ(records[9], kStop);
    EXPECT_EQ(records[10], "reset");
}

TEST_F(SamplingTest, ARefusedStopEndsTheSequenceAndTheErrorLightStaysRed) {
    // Only the first stop is refused, so the second click succeeds on the same module.
    StartModule({"--fault", "refuse:startstop,times=1"});
    EXPECT_EQ(Click(kTestStopButton), 0);
    // The refused command is the last thing sent: no pipe reset follows it.
    EXPECT_EQ(RecordsSent(), std::vector<std::string>{kStop});
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(ErrorColor(), kColorRed);
    EXPECT_EQ(StatusText(),
              "Стоп теста: модуль не остановил сбор; модуль ответил не тем числом байт");

    EXPECT_EQ(Click(kTestStopButton), 0);
    EXPECT_EQ(StatusColor(), kColorGreen);
    // The status light follows the latest action, but the error light keeps the earlier failure: a
    // later success does not clear it.
    EXPECT_EQ(ErrorColor(), kColorRed);
}

TEST_F(SamplingTest, ARefusedParameterBlockSendsNothingMore) {
    StartModule({"--fault", "refuse:softparm"});
    EXPECT_EQ(Click(kTestRunButton), 0);
    EXPECT_EQ(RecordsSent(), std::vector<std::string>{"0000040000000000"});
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(StatusText(),
              "Пуск теста: модуль не принял параметры сбора; модуль ответил не тем числом байт");
}

// Covers the reset and the start command; the first step, the parameter block, has its own test
// above.
TEST_F(SamplingTest, EachFailingStepOfTheStartIsNamed) {
    struct Case {
        const char *fault;
        const char *status;
    };
    const Case cases[] = {
        {"refuse:pipe-reset",
         "Пуск теста: канал данных не сбросился; модуль ответил не тем числом байт"},
        {"stall:startstop", "Пуск теста: модуль не начал сбор; модуль не ответил за 1 с"},
    };
    for (const Case &c : cases) {
        // Each pass gets a new emulator with its own fault, so the second case does not inherit
        // the refused reset.
        StartModule({"--fault", c.fault});
        EXPECT_EQ(Click(kTestRunButton), 0);
        EXPECT_EQ(StatusColor(), kColorRed) << c.fault;
        EXPECT_EQ(StatusText(), c.status);
        EXPECT_EQ(Click(kReconnectButton), 0);
    }
}

TEST_F(SamplingTest, WithoutADeviceStartAndStopShowFailure) {
    // Sets the result of a fruitless reconnect directly, with neither an emulator nor a click.
    hDevice = INVALID_HANDLE_VALUE;
    EXPECT_EQ(Click(kTestRunButton), 0);
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(ErrorColor(), kColorRed);
    EXPECT_EQ(StatusText(),
              "Пуск теста: прямой канал не открыт, устройство не найдено; запустите модуль или "
              "эмулятор и нажмите «Переподключить»");
    EXPECT_EQ(Click(kTestStopButton), 0);
    EXPECT_EQ(StatusColor(), kColorRed);
}

}  // namespace
}  // namespace drivertest
