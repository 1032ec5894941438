// The debug run converts until the next user action and keeps the timer off the module.
#include <gtest/gtest.h>

#include <QTimer>
#include <string>

#include "acquisition/debug_run.h"
#include "devlink/module_commands.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/trace_tools.h"

namespace {

using testsupport::RequestHex;
using testsupport::TraceLines;

// Runs the debug run against an emulated module. The run blocks its caller until the next user
// event, so each test arms single-shot timers first, and these look at the panel or send the
// ending event from inside the wait. Afterwards the request trace shows what reached the module,
// and the status text and flags show what is left for the next run.
class DebugRunTest : public AcquisitionTest {};

TEST_F(DebugRunTest, ConvertsUntilAnyCommitAndTicksDoNotUseTheModule) {
    Start({});
    Channels({0, 3}, 1000);
    RunMode = 1;
    RunType = 0;  // single samples on every tick, were the module free
    std::string converting;
    QTimer::singleShot(100, [&converting] {
        qarn::ui::testing::Tick(ManualPanelHandle, 126);
        converting = testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
    });
    QTimer::singleShot(250, [] { qarn::ui::testing::Click(ManualPanelHandle, 111); });  // the stop button
    StopCommandFlag = 0;
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, 112), 0);  // the debug button
    EXPECT_EQ(converting,
              "Отладочный запуск: модуль преобразует; нажмите любую кнопку, чтобы закончить");
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT), "");
    // The wait took the stop button's commit: no stop is left for a later run.
    EXPECT_EQ(StopCommandFlag, 0);
    const auto trace = Trace();
    // The tick at 100 ms came while the module was converting, so a second start or stop here
    // would mean that the tick had reached the module.
    EXPECT_EQ(TraceLines(trace, {"in=" + RequestHex(0, qarn::kCmdStartAdc, 0)}).size(), 1u);
    EXPECT_EQ(TraceLines(trace, {"in=" + RequestHex(0, qarn::kCmdStopAdc, 0)}).size(), 1u);
    // Only the first 8 characters are compared, so a sample request is found whatever its
    // remaining bytes hold.
    EXPECT_TRUE(
        TraceLines(trace, {"in=" + RequestHex(1, qarn::kCmdAdcSample, 0).substr(0, 8)}).empty());
    // Two channels share the converter: 120 kHz / 2 gives 60 kHz a frame.
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_RATE_TEXT),
              "Rate=60.00kHz (Fadc=120.00kHz, delay=0.000 ms");
    EXPECT_EQ(AcquisitionBusy, 0);
    RunMode = 0;
}

TEST_F(DebugRunTest, NoChannelDoesNothing) {
    Start({});
    Channels({}, 1000);
    // The trace may already hold requests from the setup, so its length is compared instead of
    // expecting it empty.
    const size_t before = Trace().size();
    EXPECT_EQ(QarnSoftForever(ChannelOn, ChannelArrayGain, NPoints, Data), 0);
    EXPECT_EQ(Trace().size(), before);
}

TEST_F(DebugRunTest, ARefusedStartIsSaidWhileItWaitsAndARefusedConfigurationAfterwards) {
    // The configuration fault lets one request through, so the first run meets only the refused
    // start and the second only the refused configuration.
    Start({"--fault", "refuse:start,times=1", "--fault", "refuse:fill-pars,after=1,times=1"});
    Channels({0}, 1000);
    std::string waiting;
    QTimer::singleShot(100, [&waiting] {
        waiting = testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
        qarn::ui::testing::QueueUserEvent(ManualPanelHandle, 111);
    });
    EXPECT_EQ(QarnSoftForever(ChannelOn, ChannelArrayGain, NPoints, Data), 0);
    EXPECT_EQ(waiting,
              "Отладочный запуск: модуль ответил не тем числом байт; нажмите любую кнопку, чтобы "
              "закончить");
    // No event is queued for this call: a refused configuration has to return 1 at once, without
    // waiting for the user.
    EXPECT_EQ(QarnSoftForever(ChannelOn, ChannelArrayGain, NPoints, Data), 1);
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT),
              "Отладочный запуск: модуль ответил не тем числом байт");
    EXPECT_EQ(AcquisitionBusy, 0);
}

}  // namespace
