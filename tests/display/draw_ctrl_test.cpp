// The panel mirrors the shared state: values, per-view settings and the dimming rules.
#include <gtest/gtest.h>

#include "display/display_callbacks.h"
#include "display/draw_ctrl.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"

namespace {

int Dimmed(int control) { return testsupport::AttributeOf(ManualPanelHandle, control, ATTR_DIMMED); }
int IntValue(int control) { return testsupport::IntOf(ManualPanelHandle, control); }
double DoubleValue(int control) { return testsupport::DoubleOf(ManualPanelHandle, control); }

class DrawCtrlTest : public ::testing::Test {
protected:
    // The state is global and outlives a test, so what these tests depend on is set anew here.
    // Whatever is not listed, such as AllChanDraw or ChannelOn, keeps the value a previous test
    // left.
    void SetUp() override {
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        GraphType = 0;
        SoftChannel = 0;
        DataOn = 0;
        // No channel belongs to a block yet, which is the condition for a dimmed channel button.
        for (int i = 0; i < 8; ++i) DrawChanOn[i] = 0;
        for (int g = 0; g < 3; ++g) AutoScaleX[g] = AutoScaleY[g] = 1;
    }
};

TEST_F(DrawCtrlTest, BeforeAnyBlockEveryChannelButtonIsDimmedAndTheSelectedOneIsOn) {
    DrawCtrl();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Dimmed(ChanDrawEvent[i]), 1) << i;
        // The selection and the dimming are independent: SoftChannel is 0, so button 0 is shown as
        // on although it is dimmed like the rest.
        EXPECT_EQ(IntValue(ChanDrawEvent[i]), i == 0 ? 1 : 0) << i;
    }
}

// The expected fields hold 1 for dimmed. One snr value stands for three controls, and one
// autoscale value for both switches.
struct DimmingCase {
    int graphType;
    int autoX;
    int autoY;
    int format, snr, autoscale, yRange, xRange;  // expected dimmed states
};

TEST_F(DrawCtrlTest, DimmingFollowsTheViewAndTheAutoscaleSwitches) {
    // In views 0 and 1 the limits of an axis are dimmed exactly while its autoscale is on: {0, 0,
    // 1} leaves X open and dims Y. View 0 also dims the SNR group and view 1 the format. In view 2
    // everything listed is dimmed, even the limits with both autoscales off.
    const DimmingCase cases[] = {
        {0, 1, 1, 0, 1, 0, 1, 1}, {0, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 0, 1, 0, 0, 1},
        {1, 0, 0, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 1, 1}, {2, 0, 0, 1, 1, 1, 1, 1},
        {2, 1, 1, 1, 1, 1, 1, 1},
    };
    // The rows share one panel, so they also prove that a control is released again: the SNR group
    // dimmed by view 0 has to come back in view 1.
    for (const DimmingCase &c : cases) {
        GraphType = c.graphType;
        AutoScaleX[c.graphType] = c.autoX;
        AutoScaleY[c.graphType] = c.autoY;
        DrawCtrl();
        SCOPED_TRACE(testing::Message() << "view " << c.graphType << " auto " << c.autoX << c.autoY);
        EXPECT_EQ(Dimmed(MAIN_ADC_FORMAT), c.format);
        for (int control : {MAIN_SNR, MAIN_SPECTRUM_AUX_1, MAIN_SPECTRUM_AUX_2})
            EXPECT_EQ(Dimmed(control), c.snr);
        EXPECT_EQ(Dimmed(MAIN_AUTOSCALE_X), c.autoscale);
        EXPECT_EQ(Dimmed(MAIN_AUTOSCALE_Y), c.autoscale);
        EXPECT_EQ(Dimmed(MAIN_Y_MIN), c.yRange);
        EXPECT_EQ(Dimmed(MAIN_Y_MAX), c.yRange);
        EXPECT_EQ(Dimmed(MAIN_X_MIN), c.xRange);
        EXPECT_EQ(Dimmed(MAIN_X_MAX), c.xRange);
    }
}

TEST_F(DrawCtrlTest, TheFormatControlShowsOneInTheSpectrumAndZeroInTheHistogram) {
    AdcFormat = 1;
    // By view: the waveform shows AdcFormat itself, the spectrum always 1 and the histogram always
    // 0. The second table is the same for AdcFormat 0, so just its first entry differs.
    const int expected[3] = {1, 1, 0};
    AdcFormat = 0;
    const int expectedCodes[3] = {0, 1, 0};
    for (int g = 0; g < 3; ++g) {
        GraphType = g;
        DrawCtrl();
        EXPECT_EQ(IntValue(MAIN_ADC_FORMAT), expectedCodes[g]) << g;
    }
    AdcFormat = 1;
    for (int g = 0; g < 3; ++g) {
        GraphType = g;
        DrawCtrl();
        EXPECT_EQ(IntValue(MAIN_ADC_FORMAT), expected[g]) << g;
    }
    // The fixed values go into the control alone. If DrawCtrl wrote them to the state, a visit to
    // the histogram would lose the format chosen for the waveform.
    EXPECT_EQ(AdcFormat, 1);
}

// Limits, colour and autoscale are arrays indexed by view behind one set of controls. View 0 gets
// a manual range and view 1 an automatic one, so that a mix-up shows in every control checked.
TEST_F(DrawCtrlTest, SwitchingViewsRestoresEachViewsOwnSettings) {
    MinY[0] = -1000.0;
    MaxY[0] = 1500.0;
    GraphColor[0] = 0x112233;
    AutoScaleY[0] = 0;
    MinY[1] = -80.0;
    MaxY[1] = -5.0;
    GraphColor[1] = 0x445566;
    AutoScaleY[1] = 1;
    DrawCtrl();

    // Entering a value also runs the control's callback, which stores the new view and refreshes
    // the panel; the test does not call DrawCtrl again.
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_GRAPH_TYPE, 1), 0);
    EXPECT_EQ(GraphType, 1);
    EXPECT_DOUBLE_EQ(DoubleValue(MAIN_Y_MIN), -80.0);
    EXPECT_DOUBLE_EQ(DoubleValue(MAIN_Y_MAX), -5.0);
    EXPECT_EQ(IntValue(MAIN_PLOT_COLOR), 0x445566);
    EXPECT_EQ(IntValue(MAIN_AUTOSCALE_Y), 1);

    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_GRAPH_TYPE, 0), 0);
    // Coming back shows the first values unchanged, so the switch did not write the controls of
    // one view into the slot of another.
    EXPECT_DOUBLE_EQ(DoubleValue(MAIN_Y_MIN), -1000.0);
    EXPECT_DOUBLE_EQ(DoubleValue(MAIN_Y_MAX), 1500.0);
    EXPECT_EQ(IntValue(MAIN_PLOT_COLOR), 0x112233);
    EXPECT_EQ(IntValue(MAIN_AUTOSCALE_Y), 0);
    EXPECT_EQ(Dimmed(MAIN_Y_MIN), 0);
}

TEST_F(DrawCtrlTest, AManualYRangeIsAppliedToTheGraphWhenCommitted) {
    DrawCtrl();
    // Autoscale goes off first, because the limit controls are dimmed while it is on.
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_AUTOSCALE_Y, 0), 0);
    EXPECT_EQ(AutoScaleY[0], 0);
    EXPECT_EQ(Dimmed(MAIN_Y_MIN), 0);
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_Y_MAX, 300.0), 0);
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_Y_MIN, -200.0), 0);
    EXPECT_DOUBLE_EQ(MinY[0], -200.0);
    EXPECT_DOUBLE_EQ(MaxY[0], 300.0);
    // Asks the graph itself for its axis, since the state could hold the new limits without the
    // graph having received them.
    qarn::ui::testing::AxisInfo y = qarn::ui::testing::Axis(ManualPanelHandle, MAIN_GRAPH, VAL_LEFT_YAXIS);
    EXPECT_FALSE(y.autoscale);
    EXPECT_DOUBLE_EQ(y.min, -200.0);
    EXPECT_DOUBLE_EQ(y.max, 300.0);
}

TEST_F(DrawCtrlTest, SettingsCallbacksTakeTheControlsIntoTheState) {
    DrawCtrl();
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_POINTS, 4321), 0);
    EXPECT_EQ(NPoints, 4321);
    // A click toggles the box: the channel was on, so its flag becomes 0. The test sets it back at
    // its end because SetUp does not.
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, MAIN_CHANNEL_ON_3), 0);
    EXPECT_EQ(ChannelOn[3], 0);
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_CHANNEL_GAIN_5, 2), 0);
    EXPECT_EQ(ChannelArrayGain[5], 2);
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_RATE_KHZ, 200.0), 0);
    EXPECT_DOUBLE_EQ(RatekHz, 200.0);
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_FRAME_DELAY, 0.5), 0);
    EXPECT_DOUBLE_EQ(InterKadrDelay, 0.5);
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_SAMPLE_CHANNEL, 6), 0);
    EXPECT_EQ(ChannelAd, 6);
    ChannelOn[3] = 1;
}

TEST_F(DrawCtrlTest, AllChannelsSwitchOnlyChangesTheState) {
    DrawCtrl();
    AllChanDraw = 0;
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, MAIN_ALL_CHAN_DRAW), 0);
    EXPECT_EQ(AllChanDraw, 1);
    // No block is loaded, so the callback has nothing to draw and the changed flag is its whole
    // effect.
    EXPECT_TRUE(qarn::ui::testing::Plots(ManualPanelHandle, MAIN_GRAPH).empty());
    AllChanDraw = 0;
}

TEST_F(DrawCtrlTest, AViewNumberOutOfRangeIndexesNothing) {
    // There are 3 views and 8 channels, so 7 and 12 lie beyond both kinds of array. DrawCtrl must
    // check before it indexes, still return 0, and leave every channel button off.
    GraphType = 7;
    SoftChannel = 12;
    EXPECT_EQ(DrawCtrl(), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(IntValue(ChanDrawEvent[i]), 0);
    GraphType = 0;
    SoftChannel = 0;
}

}  // namespace
