// Waits that keep the window answering: what the status line says meanwhile, the stop
// button ending them, a quit or a close of the window during them, and no second
// waiting action under a first.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <string>

#include "acquisition/debug_run.h"
#include "acquisition/read_thread.h"
#include "acquisition/run_control.h"
#include "acquisition/single_sample.h"
#include "devlink/module_commands.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/trace_tools.h"

namespace {

// Numeric control IDs of the main panel, passed to Tick and Click to act as the timer and the user
// would.
constexpr int kTimer = 126;
constexpr int kStreamButton = 110;
constexpr int kStopButton = 111;
constexpr int kDebugButton = 112;
constexpr int kTestLinkButton = 119;

std::string Status() {
    return testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
}

void CloseWindow() {
    // The graph is used only to reach its top-level window; close() then takes the same path as
    // the user closing it.
    qarn::ui::testing::Widget(ManualPanelHandle, MAIN_GRAPH)->window()->close();
}

// The tests call blocking functions, so their user actions are queued beforehand as single-shot
// timers. Those fire only while the wait under test processes events. The lambdas store what they
// see, and the expectations follow once the wait has returned.
class AnsweringWaitsTest : public AcquisitionTest {
  protected:
    // A short pass whose start condition the inputs never meet: it waits until stopped.
    void NeverStartingShortPass() {
        Start(AllCounters());
        Channels({0, 1}, 1000);
        SynchroMode = 1;
        SynchroTtlMask = 0x01;
        SynchroTtlMode = 0;
    }
    // The shared start condition and run modes are reset before the base class closes the module,
    // so a failed test does not pass them on to the next.
    void TearDown() override {
        SynchroMode = 0;
        RunMode = 0;
        SoftLoop = 0;
        AcquisitionTest::TearDown();
    }
    // Counts the start commands the module received, which shows whether a refused action got
    // through anyway.
    std::size_t Starts() {
        return testsupport::TraceLines(Trace(),
                                       {"in=" + testsupport::RequestHex(0, qarn::kCmdStartAdc, 0)})
            .size();
    }
};

TEST_F(AnsweringWaitsTest, AShortPassWaitingForItsStartConditionAnswersAndTheStopEndsIt) {
    NeverStartingShortPass();
    int answered = 0;
    std::string waiting, debugRefused, linkRefused;
    // These run only if the window processes its events while the pass waits.
    QTimer::singleShot(250, [&] {
        ++answered;
        // Each status is copied at once, because the next click replaces the text.
        waiting = Status();
        qarn::ui::testing::Click(ManualPanelHandle, kDebugButton);
        debugRefused = Status();
        qarn::ui::testing::Click(ManualPanelHandle, kTestLinkButton);
        linkRefused = Status();
        // RunMode is 1 here, so this tick would begin another pass if the running one did not hold
        // it off.
        qarn::ui::testing::Tick(ManualPanelHandle, kTimer);
    });
    // Fires 250 ms after the first timer, so the refusals are recorded before the stop ends the
    // pass.
    QTimer::singleShot(500, [&] {
        ++answered;
        qarn::ui::testing::Click(ManualPanelHandle, kStopButton);
    });
    RunMode = 1;
    RunType = 1;
    DataOn = 0;
    // Blocks until the stop at 500 ms. If the wait did not process events, neither timer would
    // fire and this call would not return.
    RunSoft();
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(waiting, "Ожидание условия запуска…");
    EXPECT_EQ(
        debugRefused,
        "Отладочный запуск не начат: идёт сбор данных; дождитесь конца или нажмите «Стоп потока»");
    EXPECT_EQ(linkRefused,
              "Тест связи не начат: идёт сбор данных; дождитесь конца или нажмите «Стоп потока»");
    EXPECT_EQ(Starts(), 1u) << "neither the debug run nor a tick started the module again";
    EXPECT_EQ(ReadThreadErrorNumber, kReadErrorUserStop);
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(ErrorColor(), kColorRed);
    EXPECT_EQ(Status(), "Сбор остановлен: получено 0 точек");
    EXPECT_EQ(DataOn, 0);
    EXPECT_EQ(RunMode, 0) << "the stop ends repeated passes too";
    EXPECT_EQ(StopCommandFlag, 0);
    EXPECT_EQ(AcquisitionBusy, 0);
}

// A stop flag left set by the idle click would end the next run at once. The full run afterwards
// shows that it does not.
TEST_F(AnsweringWaitsTest, AStopPressedWhileNothingRunsIsDropped) {
    Start(AllCounters());
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, kStopButton), 0);
    EXPECT_EQ(StopCommandFlag, 0);
    EXPECT_EQ(Status(), "Останавливать нечего: ничего не идёт");
    // 8 channels of 16384 points are 131072 samples, about 0.33 s at the 400 kHz set below.
    Channels({0, 1, 2, 3, 4, 5, 6, 7}, 16384);  // the read thread
    RatekHz = 400.0;
    RunSoft();
    EXPECT_EQ(ReadThreadErrorNumber, 0);
    EXPECT_EQ(StatusColor(), kColorGreen);
    EXPECT_EQ(DataNPoints, 16384);
}

// The stream button arms the repetition and each tick makes one pass, so two ticks give two
// starts. The tick after the stop must leave the count at two.
TEST_F(AnsweringWaitsTest, TheStopButtonEndsRepeatedPasses) {
    Start(AllCounters());
    Channels({0}, 200);
    SoftLoop = 1;
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, kStreamButton), 0);
    qarn::ui::testing::Tick(ManualPanelHandle, kTimer);
    qarn::ui::testing::Tick(ManualPanelHandle, kTimer);
    ASSERT_EQ(Starts(), 2u);
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, kStopButton), 0);
    EXPECT_EQ(RunMode, 0);
    EXPECT_EQ(Status(), "Повторение остановлено");
    qarn::ui::testing::Tick(ManualPanelHandle, kTimer);
    EXPECT_EQ(Starts(), 2u);
}

TEST_F(AnsweringWaitsTest, QuitDuringAShortPassStopsItThenReleasesTheModule) {
    NeverStartingShortPass();
    RunMode = 1;
    RunType = 1;
    std::string quitting;
    // Queued for the event loop, so the pass starts inside RunUserInterface and waits there, as it
    // does in the running program.
    QTimer::singleShot(0, [] { qarn::ui::testing::Tick(ManualPanelHandle, kTimer); });
    // By 300 ms the pass is waiting, so the quit arrives in a nested event loop. It has to stop
    // the pass first and release the module only after that.
    QTimer::singleShot(300, [&quitting] {
        qarn::ui::testing::Click(ManualPanelHandle, MAIN_QUIT);
        quitting = Status();
    });
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(quitting, "Завершение…");
    EXPECT_EQ(ReadThreadErrorNumber, kReadErrorUserStop);
    // A null module pointer and a cleared QarnInitOk show that the release took place, not merely
    // that the loop ended.
    EXPECT_EQ(pModule, nullptr);
    EXPECT_EQ(QarnInitOk, 0);
    EXPECT_EQ(QuitPending, 0);
}

TEST_F(AnsweringWaitsTest, ClosingTheWindowIsTheQuitButton) {
    Start(AllCounters());
    // The window has to be shown first; otherwise the visibility check at the end would mean
    // nothing.
    DisplayPanel(ManualPanelHandle);
    QTimer::singleShot(0, [] { CloseWindow(); });
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(pModule, nullptr) << "the module is released";
    // The close request must be turned into a quit and not hide the window itself.
    EXPECT_TRUE(qarn::ui::testing::Widget(ManualPanelHandle, MAIN_GRAPH)->window()->isVisible())
        << "the window goes with the program, not before its quit";
}

TEST_F(AnsweringWaitsTest, ClosingTheWindowDuringALargeRunStopsItThenQuits) {
    Start(AllCounters());
    Channels({0, 1, 2, 3, 4, 5, 6, 7}, 32768);  // 2.2 s at 120 kHz
    RunMode = 1;
    RunType = 1;
    QTimer::singleShot(0, [] { qarn::ui::testing::Tick(ManualPanelHandle, kTimer); });
    // 400 ms is well inside the 2.2 s run, so the close meets it with data still arriving.
    QTimer::singleShot(400, [] { CloseWindow(); });
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(ReadThreadErrorNumber, kReadErrorUserStop);
    // Fewer points than asked for proves that the run was cut short and did not simply finish
    // before the quit.
    EXPECT_LT(DataNPoints, 32768);
    EXPECT_EQ(pModule, nullptr);
}

// The debug run converts until the user acts, so closing the window has to count as that action
// and then still lead to the quit.
TEST_F(AnsweringWaitsTest, ClosingTheWindowEndsTheDebugRunThenQuits) {
    Start(AllCounters());
    Channels({0}, 1000);
    std::string converting;
    QTimer::singleShot(0, [] { qarn::ui::testing::Click(ManualPanelHandle, kDebugButton); });
    QTimer::singleShot(200, [&converting] {
        // Read before the close, which changes the status text.
        converting = Status();
        CloseWindow();
    });
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(converting,
              "Отладочный запуск: модуль преобразует; нажмите любую кнопку, чтобы закончить");
    // Exactly one stop command: none would mean the module was released while converting, two that
    // both the debug run and the quit stopped it.
    EXPECT_EQ(
        testsupport::TraceLines(Trace(), {"in=" + testsupport::RequestHex(0, qarn::kCmdStopAdc, 0)})
            .size(),
        1u)
        << "the debug run stopped the module before the quit released it";
    EXPECT_EQ(pModule, nullptr);
    EXPECT_EQ(AcquisitionBusy, 0);
}

TEST_F(AnsweringWaitsTest, ASingleSampleTheModuleDoesNotAnswerEndsWithTheStop) {
    // The emulator is told to stall on the sample request, so only the stop button can end the
    // wait.
    Start({"--fault", "stall:sample"});
    ChannelAd = 0;
    ChannelGain = 0;
    std::string waiting;
    QTimer::singleShot(300, [&waiting] {
        waiting = Status();
        qarn::ui::testing::Click(ManualPanelHandle, kStopButton);
    });
    // Returns only after the click at 300 ms; the busy flag must then be clear, or later actions
    // would be refused.
    RunAdchan();
    EXPECT_EQ(waiting, "Одиночный отсчёт…");
    EXPECT_EQ(Status(), "Одиночный отсчёт остановлен (ошибка 5)");
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(ErrorColor(), kColorRed);
    EXPECT_EQ(AcquisitionBusy, 0);
}

}  // namespace
