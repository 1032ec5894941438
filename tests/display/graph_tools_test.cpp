// Around the graph: a person's zoom taken as the view's axis settings (and never before
// being asked), and the time axis of the waveform view.
#include <gtest/gtest.h>

#include "display/display_callbacks.h"
#include "display/draw_ctrl.h"
#include "display/graph_screen.h"
#include "display/graph_tools.h"
#include "display/time_axis.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"

namespace {

using qarn::ui::testing::Wheel;

// Fixture for the main panel's graph. The settings are globals that outlive a test, so SetUp puts
// them back by hand before drawing: waveform view, channel 0, time axis off, and autoscale on for
// all three views. AutoScaleX, AutoScaleY, MinX and MaxX are indexed by GraphType: 0 waveform, 1
// spectrum, 2 histogram.
class GraphToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        DisplayPanel(ManualPanelHandle);
        GraphType = 0;
        SoftChannel = 0;
        AllChanDraw = 0;
        AcquisitionBusy = 0;
        RealRate = 100.0;
        TimeAxisOn = 0;
        for (int g = 0; g < 3; ++g) {
            AutoScaleX[g] = AutoScaleY[g] = 1;
            MinX[g] = 0.0;
            MaxX[g] = 1000.0;
        }
        const int on[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        const int gains[8] = {};
        // A ramp on channel 0 alone: sample 0 has code -500 and sample 999 has code 499. It must
        // be in place before the two draw calls, which work from the block.
        testsupport::PutBlock(on, gains, 1000, [](int i, int) { return i - 500; });
        DrawGraphScreen();
        DrawCtrl();
    }
    void TearDown() override { DiscardPanel(ManualPanelHandle); }
    double Khz() {
        // Starts at -1, a value no test expects, so a read that leaves the variable untouched
        // cannot pass for an axis that is off, which reads 0.
        double khz = -1;
        GetCtrlAttribute(ManualPanelHandle, MAIN_GRAPH, ATTR_TIME_AXIS_KHZ, &khz);
        return khz;
    }
};

TEST_F(GraphToolsTest, AZoomBecomesTheAxisSettingsOnlyWhenAskedFor) {
    Wheel(ManualPanelHandle, MAIN_GRAPH, 250, 0, 3);
    EXPECT_EQ(AutoScaleX[0], 1) << "a zoom alone changes no setting";
    EXPECT_DOUBLE_EQ(MaxX[0], 1000.0);
    double low = 0, high = 0;
    // The zoomed limits are read before the click, because the click has to copy exactly these
    // into MinX and MaxX and leave the view where it is.
    GetAxisScalingMode(ManualPanelHandle, MAIN_GRAPH, VAL_XAXIS, nullptr, &low, &high);

    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, MAIN_ZOOM_TO_AXES), 0);
    EXPECT_EQ(AutoScaleX[0], 0);
    EXPECT_EQ(AutoScaleY[0], 0);
    EXPECT_DOUBLE_EQ(MinX[0], low);
    EXPECT_DOUBLE_EQ(MaxX[0], high);
    EXPECT_DOUBLE_EQ(testsupport::DoubleOf(ManualPanelHandle, MAIN_X_MAX), high);
    EXPECT_EQ(testsupport::IntOf(ManualPanelHandle, MAIN_AUTOSCALE_X), 0);
    EXPECT_DOUBLE_EQ(AutoScaleX[1], 1) << "the other views keep theirs";
    const qarn::ui::testing::AxisInfo x =
        qarn::ui::testing::Axis(ManualPanelHandle, MAIN_GRAPH, VAL_XAXIS);
    EXPECT_DOUBLE_EQ(x.max, high) << "the view stays as it was";
}

TEST_F(GraphToolsTest, TheHistogramKeepsItsOwnAxes) {
    GraphType = 2;
    DrawGraphScreen();
    DrawCtrl();
    qarn::ui::testing::Click(ManualPanelHandle, MAIN_ZOOM_TO_AXES);
    EXPECT_EQ(AutoScaleY[2], 1);
    EXPECT_NE(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT).find("гистограмме"),
              std::string::npos);
}

TEST_F(GraphToolsTest, TheTimeAxisShowsInTheWaveformViewAtTheModulesRate) {
    EXPECT_DOUBLE_EQ(Khz(), 0.0);
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, MAIN_TIME_AXIS), 0);
    EXPECT_EQ(TimeAxisOn, 1);
    EXPECT_DOUBLE_EQ(Khz(), 100.0);
    SetCtrlVal(ManualPanelHandle, MAIN_GRAPH_TYPE, 1);
    // The callback is called by hand after the value is set, with the commit event a person's
    // choice would bring, so that the new view is taken over and drawn.
    GRAPH_REDRAW_F(ManualPanelHandle, MAIN_GRAPH_TYPE, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(Khz(), 0.0) << "a spectrum's X is no sample number";
    SetCtrlVal(ManualPanelHandle, MAIN_GRAPH_TYPE, 0);
    GRAPH_REDRAW_F(ManualPanelHandle, MAIN_GRAPH_TYPE, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(Khz(), 100.0);
    // TearDown discards the panel but leaves the globals alone, so the switch is put back here.
    TimeAxisOn = 0;
}

}  // namespace
