// Drawing the current block: which plots, in which units and colours, with which
// statistics and glitch count.
#include <gtest/gtest.h>

#include <cmath>

#include "display/display_callbacks.h"
#include "display/draw_ctrl.h"
#include "display/graph_screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/convert_ad_value.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"

namespace {

using testsupport::PutBlock;

std::vector<qarn::ui::testing::PlotInfo> Plots() { return qarn::ui::testing::Plots(ManualPanelHandle, MAIN_GRAPH); }

int GlitchShown() { return testsupport::IntOf(ManualPanelHandle, MAIN_GLITCH_COUNT); }

std::string AxisName(int axis) { return qarn::ui::testing::Axis(ManualPanelHandle, MAIN_GRAPH, axis).name; }

class GraphScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        GraphType = 0;
        SoftChannel = 0;
        AllChanDraw = 0;
        AdcFormat = 0;
        AcquisitionBusy = 0;
        RedrawPending = 0;
        // DrawGraphScreen adds to this counter and never starts it over, so it is zeroed for every
        // test.
        Gluks = 0;
        // Marks that there is no block; a test that needs one calls PutBlock after this.
        DataOn = 0;
        GraphColor[0] = GraphColor[1] = GraphColor[2] = 0xFFFF00;
    }
    // Channel 0 alone switched on, and gain index 0 for every channel: the usual arguments for
    // PutBlock.
    const int one_[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const int zeros_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

TEST_F(GraphScreenTest, WithoutABlockNothingChanges) {
    // Any number a redraw would not produce by itself will do; if it is still there, the redraw
    // returned before touching the panel.
    SetCtrlVal(ManualPanelHandle, MAIN_GLITCH_COUNT, 42);
    DrawGraphScreen();
    EXPECT_TRUE(Plots().empty());
    EXPECT_EQ(GlitchShown(), 42);
}

TEST_F(GraphScreenTest, WaveformOfTheSelectedChannelInCodes) {
    const int on[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    // i is the sample and k the position among the channels that are on, not the channel number.
    // Channels 1 and 3 are on, so channel 3 has k = 1 and its sample 7 is -7.
    PutBlock(on, zeros_, 100, [](int i, int k) { return k == 0 ? i : -i; });
    SoftChannel = 3;
    DrawGraphScreen();
    auto plots = Plots();
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].style, VAL_THIN_LINE);
    EXPECT_EQ(plots[0].color, 0xFFFF00);
    // Legends count channels from one, so channel 3 is "Ch4".
    EXPECT_EQ(plots[0].legend, "Ch4");
    ASSERT_EQ(plots[0].y.size(), 100u);
    EXPECT_DOUBLE_EQ(plots[0].y[7], -7.0);
    EXPECT_DOUBLE_EQ(plots[0].x[7], 7.0);
    EXPECT_EQ(AxisName(VAL_LEFT_YAXIS), "Коды АЦП");
    EXPECT_EQ(AxisName(VAL_XAXIS), "Отсчеты");
    // The samples are 0 down to -99, whose mean is -49.5.
    EXPECT_NEAR(Mx, -49.5, 1e-9);
}

TEST_F(GraphScreenTest, VoltsUseTheChannelsOwnRange) {
    const int on[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    const int gains[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    PutBlock(on, gains, 4, [](int, int) { return 1024; });
    SoftChannel = 1;
    AdcFormat = 1;
    DrawGraphScreen();
    auto plots = Plots();
    ASSERT_EQ(plots.size(), 1u);
    // Code 1024 is half of 2048, and gain index 1 spans 1.6 V, which gives 0.8. Taking the gain of
    // channel 0 by mistake would give 2.5.
    EXPECT_DOUBLE_EQ(plots[0].y[0], 0.8);
    EXPECT_EQ(AxisName(VAL_LEFT_YAXIS), "Вольты");
}

struct CodesCase {
    const char *name;
    int points;
    // A plain function pointer, so the lambdas in the table below may not capture anything.
    int (*code)(int i);
};

void PrintTo(const CodesCase &c, std::ostream *os) {
    *os << c.name;
}

class ConvertedCodes : public GraphScreenTest, public ::testing::WithParamInterface<CodesCase> {};

// Each sample is drawn as ConvertAdValue gives it, however the codes spread.
TEST_P(ConvertedCodes, AreWhatConvertAdValueGives) {
    const CodesCase &c = GetParam();
    const int gains[8] = {2, 0, 0, 0, 0, 0, 0, 0};
    PutBlock(one_, gains, c.points, [&c](int i, int) { return c.code(i); });
    AdcFormat = 1;
    DrawGraphScreen();
    auto plots = Plots();
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0].y.size(), static_cast<std::size_t>(c.points));
    // Compared for exact equality and not within a tolerance: whichever way the redraw converts a
    // block, it may not differ from ConvertAdValue in a single bit. The 2 is the gain index that
    // PutBlock was given for channel 0.
    for (int i = 0; i < c.points; ++i)
        ASSERT_EQ(plots[0].y[i], ConvertAdValue(static_cast<std::int16_t>(c.code(i)), 2, 1)) << i;
}

// 769 is odd, so i * 769 modulo 4096 visits every code from -2048 to 2047 in the first 4096
// points. The 70000 points of the second case run through all 65536 codes and start over. The
// third jumps between the ends, -32768, 32766, -32766 and so on, so its 7 samples span nearly the
// whole range.
INSTANTIATE_TEST_SUITE_P(
    Spreads, ConvertedCodes,
    ::testing::Values(
        CodesCase{"twelve_bit_codes", 5000, [](int i) { return (i * 769) % 4096 - 2048; }},
        // Every 16-bit code, the extremes included.
        CodesCase{"whole_code_range", 70000, [](int i) { return i % 65536 - 32768; }},
        // Fewer samples than codes between their extremes.
        CodesCase{"few_spread_codes", 7, [](int i) { return i % 2 == 0 ? -32768 + i : 32767 - i; }}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(GraphScreenTest, AllChannelsGetTheirColoursLegendsAndGains) {
    const int on[8] = {0, 1, 1, 0, 0, 0, 0, 0};
    const int gains[8] = {0, 1, 3, 0, 0, 0, 0, 0};
    // Channel 1 is the first in the block and gets 1024 at gain index 1, thus 0.8; channel 2 gets
    // -2048 at gain index 3, the full negative scale of -0.16.
    PutBlock(on, gains, 10, [](int, int k) { return k == 0 ? 1024 : -2048; });
    SoftChannel = 1;
    AllChanDraw = 1;
    AdcFormat = 1;
    DrawGraphScreen();
    auto plots = Plots();
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].legend, "Ch2");
    EXPECT_EQ(plots[0].color, 0xFFFF00);
    EXPECT_DOUBLE_EQ(plots[0].y[3], 0.8);
    EXPECT_EQ(plots[1].legend, "Ch3");
    EXPECT_EQ(plots[1].color, 0xFFFFFF);
    EXPECT_DOUBLE_EQ(plots[1].y[3], -0.16);
    EXPECT_DOUBLE_EQ(Mx, 0.8);  // statistics stay those of the selected channel
}

TEST_F(GraphScreenTest, ASelectedChannelOutsideTheBlockClearsTheGraphAndKeepsTheFigures) {
    // Steps of 500 codes make the first redraw count a glitch, so the figures compared below are
    // not just zeros.
    PutBlock(one_, zeros_, 10, [](int i, int) { return i * 500; });
    DrawGraphScreen();
    ASSERT_EQ(Plots().size(), 1u);
    const int glitches = Gluks;
    const double mean = Mx;
    // Channel 4 is not in the block. With either drawing mode the old plot has to vanish, as it
    // would show another channel, while the mean and the counter are left as the last drawn
    // channel gave them.
    for (int all : {0, 1}) {
        AllChanDraw = all;
        SoftChannel = 4;
        DrawGraphScreen();
        EXPECT_TRUE(Plots().empty());
        EXPECT_EQ(Gluks, glitches);
        EXPECT_DOUBLE_EQ(Mx, mean);
    }
}

TEST_F(GraphScreenTest, GlitchesCountOncePerRedrawAboveAHundredCodes) {
    struct Case {
        std::vector<int> codes;
        int added;
    };
    // A step of 100 codes is still accepted and 101 is not. The third row has five large steps and
    // adds 1, since a redraw counts at most once. A single sample has no neighbour, so -2048 is
    // not held against zero.
    const Case cases[] = {
        {{0, 100, 0, 100}, 0},
        {{0, 101}, 1},
        {{0, 500, 0, 500, 0, 500}, 1},
        {{-2048}, 0},
    };
    for (const Case &c : cases) {
        PutBlock(one_, zeros_, static_cast<int>(c.codes.size()), [&](int i, int) { return c.codes[size_t(i)]; });
        const int before = Gluks;
        DrawGraphScreen();
        EXPECT_EQ(Gluks - before, c.added);
        EXPECT_EQ(GlitchShown(), Gluks);
        DrawGraphScreen();  // the same block counts again
        EXPECT_EQ(Gluks - before, 2 * c.added);
    }
}

TEST_F(GraphScreenTest, SpectrumAndHistogramWorkOnCodesWhateverTheUnits) {
    // At gain index 3 this sine would stay below 0.1 V, so any result in the hundreds can only be
    // in codes.
    const int gains[8] = {3, 0, 0, 0, 0, 0, 0, 0};
    PutBlock(one_, gains, 1000,
             [](int i, int) { return static_cast<int>(std::lround(1000 * std::sin(i * 0.3))); });
    AdcFormat = 1;
    GraphType = 2;
    DrawGraphScreen();
    auto plots = Plots();
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].style, VAL_VERTICAL_BAR);
    // 1000 samples are sorted into 10 bars.
    EXPECT_EQ(plots[0].x.size(), 10u);
    EXPECT_GT(plots[0].x.back(), 500.0);  // code axis, not volts
    EXPECT_EQ(AxisName(VAL_LEFT_YAXIS), "Гистограмма");
    EXPECT_EQ(AxisName(VAL_XAXIS), "Коды АЦП");

    GraphType = 1;
    DrawGraphScreen();
    plots = Plots();
    // The spectrum, then the marks of the tone the measurement found in it.
    ASSERT_GE(plots.size(), 1u);
    // 1000 real samples yield 500 spectrum points, half the block length.
    EXPECT_EQ(plots[0].y.size(), 500u);
    for (std::size_t k = 1; k < plots.size(); ++k) EXPECT_EQ(plots[k].style, VAL_SCATTER);
    // A sine of amplitude 1000 deviates by about 707 codes.
    EXPECT_GT(Dx, 500.0);  // deviation in codes
}

TEST_F(GraphScreenTest, AnUnknownViewLeavesTheGraphEmptyAfterTheGlitchCheck) {
    PutBlock(one_, zeros_, 3, [](int i, int) { return i * 1000; });
    // No view has this number. The counter still rises by one, so the glitch check runs before the
    // view is chosen and does not depend on it.
    GraphType = 5;
    const int before = Gluks;
    DrawGraphScreen();
    EXPECT_TRUE(Plots().empty());
    EXPECT_EQ(Gluks, before + 1);
}

TEST_F(GraphScreenTest, ARedrawDuringARunWaitsForItsEnd) {
    PutBlock(one_, zeros_, 10, [](int i, int) { return i; });
    // While a run is in progress the call just sets RedrawPending and returns. Nothing is drawn
    // later by itself: another call after the run draws the block and clears the flag.
    AcquisitionBusy = 1;
    DrawGraphScreen();
    EXPECT_TRUE(Plots().empty());
    EXPECT_EQ(RedrawPending, 1);
    AcquisitionBusy = 0;
    DrawGraphScreen();
    EXPECT_EQ(Plots().size(), 1u);
    EXPECT_EQ(RedrawPending, 0);
}

TEST_F(GraphScreenTest, ChoosingAChannelRedrawsAndMovesTheButton) {
    const int on[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    PutBlock(on, zeros_, 5, [](int, int k) { return k * 10; });
    DrawCtrl();
    // The click is the only trigger here; its callback selects the channel, redraws and moves the
    // button. Channel 2 is second in the block, so its samples are 1 * 10.
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, MAIN_CHAN_DRAW_2), 0);
    EXPECT_EQ(SoftChannel, 2);
    auto plots = Plots();
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_DOUBLE_EQ(plots[0].y[0], 10.0);
    // Preset to the opposite of what is expected, so a read that fails cannot look like a pass.
    int on2 = 0, on0 = 1;
    GetCtrlVal(ManualPanelHandle, MAIN_CHAN_DRAW_2, &on2);
    GetCtrlVal(ManualPanelHandle, MAIN_CHAN_DRAW_0, &on0);
    EXPECT_EQ(on2, 1);
    EXPECT_EQ(on0, 0);
}

TEST_F(GraphScreenTest, ThePlotColourOfTheSpectrumViewChangesOnlyThatView) {
    PutBlock(one_, zeros_, 256, [](int i, int) { return (i % 16) * 100; });
    GraphType = 1;
    DrawCtrl();
    // The control is shared by the views, and its callback stores the colour under the current
    // GraphType, here 1, before it redraws.
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_PLOT_COLOR, 0x00FF00), 0);
    EXPECT_EQ(GraphColor[1], 0x00FF00);
    EXPECT_EQ(GraphColor[0], 0xFFFF00);
    auto plots = Plots();
    ASSERT_GE(plots.size(), 1u);  // and the marks of the lines measured in it
    EXPECT_EQ(plots[0].color, 0x00FF00);
}

TEST_F(GraphScreenTest, TheFormatSwitchRedrawsTheWaveformInTheNewUnits) {
    PutBlock(one_, zeros_, 4, [](int, int) { return 2047; });
    DrawCtrl();
    ASSERT_EQ(qarn::ui::testing::Enter(ManualPanelHandle, MAIN_ADC_FORMAT, 1), 0);
    EXPECT_EQ(AdcFormat, 1);
    auto plots = Plots();
    ASSERT_EQ(plots.size(), 1u);
    // 2047 * 5 / 2048: the highest 12-bit code stays one step below 5 V at gain index 0.
    EXPECT_DOUBLE_EQ(plots[0].y[0], 4.99755859375);
    EXPECT_EQ(AxisName(VAL_LEFT_YAXIS), "Вольты");
    AdcFormat = 0;
}

}  // namespace
