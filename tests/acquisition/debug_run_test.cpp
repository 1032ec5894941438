// The debug run converts until the next user action and keeps the timer off the module.
#include <gtest/gtest.h>

#include <QTimer>

#include "acquisition/debug_run.h"
#include "app/shared_state.h"
#include "display/main_panel_controls.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/trace_tools.h"
#include "wrapper/qarn_commands.h"

namespace {

using testsupport::RequestHex;
using testsupport::TraceLines;

class DebugRunTest : public AcquisitionTest {};

TEST_F(DebugRunTest, ConvertsUntilAnyCommitAndTicksDoNotUseTheModule) {
    Start({});
    Channels({0, 3}, 1000);
    RunMode = 1;
    RunType = 0;  // single samples on every tick, were the module free
    QTimer::singleShot(100, [] { ui_testing::Tick(ManualPanelHandle, 126); });
    QTimer::singleShot(250, [] { ui_testing::Click(ManualPanelHandle, 111); });  // the stop button
    StopCommandFlag = 0;
    ASSERT_EQ(ui_testing::Click(ManualPanelHandle, 112), 0);  // the debug button
    const auto trace = Trace();
    EXPECT_EQ(TraceLines(trace, {"in=" + RequestHex(0, qarn::kCmdStartAdc, 0)}).size(), 1u);
    EXPECT_EQ(TraceLines(trace, {"in=" + RequestHex(0, qarn::kCmdStopAdc, 0)}).size(), 1u);
    EXPECT_TRUE(TraceLines(trace, {"in=" + RequestHex(1, qarn::kCmdAdcSample, 0).substr(0, 8)}).empty());
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_RATE_TEXT),
              "Rate=60.00kHz (Fadc=120.00kHz, delay=0.000 ms");
    EXPECT_EQ(AcquisitionBusy, 0);
    RunMode = 0;
}

TEST_F(DebugRunTest, NoChannelDoesNothing) {
    Start({});
    Channels({}, 1000);
    const size_t before = Trace().size();
    EXPECT_EQ(QarnSoftForever(ChannelOn, ChannelArrayGain, NPoints, Data), 0);
    EXPECT_EQ(Trace().size(), before);
}

TEST_F(DebugRunTest, TheStopButtonRequestsAStopOfTheNextLargeRun) {
    Start({});
    StopCommandFlag = 0;
    ASSERT_EQ(STOP_S_F(0, 0, EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_EQ(StopCommandFlag, 1);
    StopCommandFlag = 0;
}

}  // namespace
