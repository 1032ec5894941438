// The measurements panel beside the main panel, the marks on the spectrum, DNL and INL in
// the histogram view, and the digits of the peak frequency.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <numbers>
#include <string>

#include <QWidget>

#include "analysis/measure_view.h"
#include "display/draw_ctrl.h"
#include "display/graph_screen.h"
#include "display/measure_panel.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/data_meta.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"

namespace {

using qarn::ui::testing::Plots;
using testsupport::PutBlock;
using testsupport::TextOf;

// One flag per channel, counted from 0, says which channels the block holds. The all-zero gains
// are the ±5.0 V range, as the panel's header confirms.
const int kFirstOnly[8] = {1, 0, 0, 0, 0, 0, 0, 0};
const int kFirstTwo[8] = {1, 1, 0, 0, 0, 0, 0, 0};
const int kFiveVolts[8] = {};

// Channel 0: a sine of `cycles` per sample with a third harmonic at -40 dBc; channel 1 (if
// present): the counter-like ramp, no tone at all.
int ToneCode(int i, double cycles, double amplitude = 1800.0) {
    // The factor 0.01 sets the harmonic's level: 20·log10(0.01) = -40 dB. At a quarter of a cycle
    // the default gives 1800 · (1 - 0.01) = 1782, so the codes stay inside the converter's -2048
    // to 2047.
    const double phase = 2 * std::numbers::pi * cycles * i;
    return static_cast<int>(
        std::lround(amplitude * (std::sin(phase) + 0.01 * std::sin(3 * phase))));
}

// Fixture for the measurements panel and the views it affects. Handles, view switches and the
// block's metadata are globals shared with the program, so SetUp sets them before a test and
// TearDown clears the panel handles, the DNL/INL switch and the metadata again.
class MeasurePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::PrepareProgram();
        const std::string path = testsupport::PanelFilePath();
        // Keeps the part of the path before the last slash and makes it the working directory. The
        // directory belongs to the whole process, so it stays in force after the test.
        ASSERT_EQ(chdir(path.substr(0, path.rfind('/')).c_str()), 0);
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        MeasurePanelHandle = 0;
        CodeErrorView = 0;
        GraphType = 0;
        SoftChannel = 0;
        AllChanDraw = 0;
        AcquisitionBusy = 0;
        RedrawPending = 0;
        Gluks = 0;
        DataOn = 0;
        RealRate = 120.0;
        DataMeta = DataFileMeta{};
        // The block's own frame rate, in kHz; the header shows it as 120000 Hz. It is set after
        // the metadata is cleared, since clearing would wipe it.
        DataMeta.frameRateKhz = 120.0;
    }
    void TearDown() override {
        // A test may have closed the panel already, which leaves the handle at 0, so the handle is
        // checked first. The measurements panel goes before the main panel it belongs to.
        if (MeasurePanelHandle > 0) DiscardPanel(MeasurePanelHandle);
        MeasurePanelHandle = 0;
        CodeErrorView = 0;
        DataMeta = DataFileMeta{};
        DiscardPanel(ManualPanelHandle);
        ManualPanelHandle = 0;
    }
    // Opens the panel by the main panel's button, as a person would. A failed ASSERT here leaves
    // only this helper: the test is marked as failed but goes on with its next line.
    void Open() {
        ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, MAIN_MEASURE), 0);
        ASSERT_GT(MeasurePanelHandle, 0);
    }
    static void Redraw() {
        DrawGraphScreen();
        DrawCtrl();
    }
    static std::string Header() { return TextOf(MeasurePanelHandle, MEAS_HEADER); }
    static std::string Table() { return TextOf(MeasurePanelHandle, MEAS_TABLE); }
};

TEST_F(MeasurePanelTest, OpensBesideTheMainPanelWithTheSelectedChannelsTable) {
    PutBlock(kFirstOnly, kFiveVolts, 8192, [](int i, int) { return ToneCode(i, 0.0523456); });
    Open();
    // rfind with position 0 can match only at the start, so this checks a prefix and leaves the
    // rest of the header free.
    EXPECT_EQ(Header().rfind("Канал Ch1, диапазон ±5.0 В: 8192 точек по 120000 Гц\n", 0), 0u)
        << Header();
    EXPECT_NE(Table().find("SINAD"), std::string::npos);
    EXPECT_EQ(ChannelMeasurement.fit.status, qarn::measure::Reason::kNone);
    // Not modal: the main panel goes on answering.
    EXPECT_EQ(qarn::ui::testing::Click(ManualPanelHandle, MAIN_CHAN_DRAW_0), 0);
    // Opened again: the same panel, brought to the front.
    const int handle = MeasurePanelHandle;
    Open();
    EXPECT_EQ(MeasurePanelHandle, handle);
}

TEST_F(MeasurePanelTest, OpeningItCountsNoGlitchAndDrawsNothing) {
    // Neighbouring samples jump by 500 codes, 0, 500, 0, 500, so counting or drawing during the
    // opening would show in Gluks, which SetUp cleared, or in the graph's plots.
    PutBlock(kFirstOnly, kFiveVolts, 1000, [](int i, int) { return (i % 2) * 500; });
    Open();
    EXPECT_EQ(Gluks, 0);
    EXPECT_TRUE(Plots(ManualPanelHandle, MAIN_GRAPH).empty());
}

TEST_F(MeasurePanelTest, FollowsEveryRedraw) {
    PutBlock(kFirstTwo, kFiveVolts, 8192, [](int i, int k) {
        return k == 0 ? ToneCode(i, 0.0523456) : ToneCode(i, 0.1234567, 900);
    });
    Open();
    const std::string first = Table();
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, MAIN_CHAN_DRAW_1), 0);
    EXPECT_EQ(Header().rfind("Канал Ch2, ", 0), 0u) << Header();
    EXPECT_NE(Table(), first);
    EXPECT_EQ(MeasuredChannel, 1);
    // The tone lies at 0.1234567 · 120000 = 14814.804 Hz. The bins are 120000 / 8192 = 14.6 Hz
    // apart, so a tolerance of 0.01 Hz passes only if the frequency is found far more finely than
    // to the nearest bin.
    EXPECT_NEAR(ChannelMeasurement.spectrum.frequencyHz.value, 0.1234567 * 120000, 0.01);
}

TEST_F(MeasurePanelTest, SaysWhyThereIsNoTable) {
    Open();
    EXPECT_EQ(Header(), "Нет данных: ни собранного, ни загруженного блока");
    EXPECT_EQ(Table(), "");
    PutBlock(kFirstOnly, kFiveVolts, 1000, [](int i, int) { return ToneCode(i, 0.05); });
    // Index 4 is the fifth channel, whose flag in kFirstOnly is 0. There is a block now, so the
    // header must give a different reason from the one for no data.
    SoftChannel = 4;
    Redraw();
    EXPECT_EQ(Header(), "Выбранный канал не входит в блок");
    EXPECT_EQ(Table(), "");
}

TEST_F(MeasurePanelTest, WhileAPassHoldsTheBlockItWaitsForIt) {
    PutBlock(kFirstOnly, kFiveVolts, 1000, [](int i, int) { return ToneCode(i, 0.05); });
    AcquisitionBusy = 1;
    Open();
    EXPECT_EQ(Header(), "Идёт сбор данных: измерения появятся после него");
    // The panel opens during the pass but reads nothing from the block; the pending flag records
    // that a redraw is still owed.
    EXPECT_EQ(RedrawPending, 1);
    AcquisitionBusy = 0;
}

TEST_F(MeasurePanelTest, ClosingItFromTheButtonOrTheWindowDiscardsIt) {
    Open();
    ASSERT_EQ(qarn::ui::testing::Click(MeasurePanelHandle, MEAS_CLOSE), 0);
    EXPECT_EQ(MeasurePanelHandle, 0);
    Open();
    // Takes the second way out: closing the Qt window itself instead of pressing the panel's
    // button. Events are processed afterwards, before the handle is checked, so that any work the
    // close has queued is done.
    QWidget *window = qarn::ui::testing::Widget(MeasurePanelHandle, MEAS_TABLE)->window();
    ASSERT_NE(window, nullptr);
    window->close();
    ProcessSystemEvents();
    EXPECT_EQ(MeasurePanelHandle, 0);
}

// The panel goes with its main panel; opening it again loads a new one.
TEST_F(MeasurePanelTest, APanelGoneWithItsMainPanelIsLoadedAgain) {
    Open();
    DiscardPanel(ManualPanelHandle);
    ASSERT_GT(testsupport::LoadMainPanel(), 0);
    Open();
    // Open checks only that the handle is positive, which an old handle could pass as well.
    // Reading the header text shows that there is a live panel behind it.
    EXPECT_EQ(TextOf(MeasurePanelHandle, MEAS_HEADER),
              "Нет данных: ни собранного, ни загруженного блока");
}

TEST_F(MeasurePanelTest, TheSpectrumMarksTheToneAndTheHarmonicsCounted) {
    constexpr double kCycles = 0.0523456;
    PutBlock(kFirstOnly, kFiveVolts, 8192, [](int i, int) { return ToneCode(i, kCycles); });
    GraphType = 1;
    Redraw();
    const auto plots = Plots(ManualPanelHandle, MAIN_GRAPH);
    // The plots come in drawing order: the spectrum's bars, the tone's mark, then the harmonics'
    // marks. The tone belongs at 0.0523456 · 120000 = 6281.472 Hz, and even its sixth harmonic,
    // near 37.7 kHz, stays below half the rate, 60 kHz, so none folds back.
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[0].style, VAL_VERTICAL_BAR);  // the spectrum, as before
    EXPECT_EQ(plots[1].style, VAL_SCATTER);
    EXPECT_EQ(plots[1].legend, "Тон");
    ASSERT_EQ(plots[1].x.size(), 1u);
    EXPECT_NEAR(plots[1].x[0], kCycles * 120000, 0.01);
    EXPECT_NEAR(plots[1].y[0], 0.0, 0.5);  // on the strongest bar
    EXPECT_EQ(plots[2].legend, "Гармоники 2–6");
    // The third stands 40 dB down; the others are in the noise but counted too.
    bool third = false;
    // The third harmonic is looked up by frequency, 18844.416 Hz, so its place in the list does
    // not matter. The flag is needed because the level check inside the loop would never run if no
    // mark matched.
    for (std::size_t k = 0; k < plots[2].x.size(); ++k)
        if (std::fabs(plots[2].x[k] - 3 * kCycles * 120000) < 0.1) {
            third = true;
            EXPECT_NEAR(plots[2].y[k], -40.0, 1.0);
        }
    EXPECT_TRUE(third);
}

TEST_F(MeasurePanelTest, NoToneNoMarks) {
    // A constant code has no tone to mark, so the spectrum's own plot is the only one left.
    PutBlock(kFirstOnly, kFiveVolts, 4096, [](int, int) { return 100; });
    GraphType = 1;
    Redraw();
    EXPECT_EQ(Plots(ManualPanelHandle, MAIN_GRAPH).size(), 1u);
}

// A coherent sine over a prime number of cycles, through a converter whose code 100 is
// half again as wide: the histogram view shows that code's DNL when asked.
TEST_F(MeasurePanelTest, TheHistogramViewShowsDnlAndInlWhenSwitched) {
    constexpr int kPoints = 131072;
    PutBlock(kFirstOnly, kFiveVolts, kPoints, [](int i, int) {
        // The 7919 cycles share no factor with the 2^17 points, so no phase is sampled twice. The
        // amplitude of 2100 goes past both ends of the code range, and the clamp below gathers the
        // excess in the end codes.
        const double x = 2100.0 * std::sin(2 * std::numbers::pi * 7919.0 * i / kPoints);
        double code = std::round(x);
        // Code 100 takes inputs from 99.5 up to 101.0: 99.7 falls to the second branch, 100.9
        // gives round(100.4) = 100, and 101.0 gives round(100.5) = 101. That is 1.5 steps wide
        // instead of 1, hence the expected DNL of 0.5.
        if (x > 99.5 + 0.5)
            code = std::round(x - 0.5);  // codes above 100 shift up by half
        else if (x >= 99.5)
            code = 100;
        return static_cast<int>(std::clamp(code, -2048.0, 2047.0));
    });
    GraphType = 2;
    Open();
    ASSERT_EQ(qarn::ui::testing::Click(MeasurePanelHandle, MEAS_CODE_ERRORS), 0);
    EXPECT_EQ(CodeErrorView, 1);
    auto plots = Plots(ManualPanelHandle, MAIN_GRAPH);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].legend, "DNL");
    EXPECT_EQ(plots[1].legend, "INL");
    // The curve starts at its first code, not at 0, so the point for code 100 has index 100 -
    // first. This counts on one point per consecutive code.
    const double first = plots[0].x.front();
    // 2^17 samples know a transition near the middle to 2 pi A / n = 0.1 LSB.
    EXPECT_NEAR(plots[0].y[static_cast<std::size_t>(100 - first)], 0.5, 0.1);
    EXPECT_EQ(qarn::ui::testing::Axis(ManualPanelHandle, MAIN_GRAPH, VAL_LEFT_YAXIS).name, "МЗР");

    // The same control switches back: a second click must bring the histogram and its axis name
    // again without a separate redraw.
    ASSERT_EQ(qarn::ui::testing::Click(MeasurePanelHandle, MEAS_CODE_ERRORS), 0);
    plots = Plots(ManualPanelHandle, MAIN_GRAPH);
    ASSERT_EQ(plots.size(), 1u);  // the ten intervals of the histogram again
    EXPECT_EQ(plots[0].x.size(), 10u);
    EXPECT_EQ(qarn::ui::testing::Axis(ManualPanelHandle, MAIN_GRAPH, VAL_LEFT_YAXIS).name,
              "Гистограмма");
}

TEST_F(MeasurePanelTest, ClosingThePanelTurnsTheHistogramBack) {
    PutBlock(kFirstOnly, kFiveVolts, 1000, [](int i, int) { return ToneCode(i, 0.05); });
    GraphType = 2;
    Open();
    ASSERT_EQ(qarn::ui::testing::Click(MeasurePanelHandle, MEAS_CODE_ERRORS), 0);
    ASSERT_EQ(CodeErrorView, 1);
    // The switch lives on the panel being closed. If it stayed on, the histogram view would be
    // stuck on DNL and INL with nothing on screen to turn it off.
    ASSERT_EQ(qarn::ui::testing::Click(MeasurePanelHandle, MEAS_CLOSE), 0);
    EXPECT_EQ(CodeErrorView, 0);
    const auto plots = Plots(ManualPanelHandle, MAIN_GRAPH);
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].x.size(), 10u);
}

TEST_F(MeasurePanelTest, WithoutACodeDensityTheAxisSaysWhy) {
    PutBlock(kFirstOnly, kFiveVolts, 1000, [](int i, int) { return ToneCode(i, 0.05); });
    GraphType = 2;
    // Set directly, with no measurements panel open, so this tests the drawing alone. The name
    // check below stops before the reason, so the wording of the reason may change.
    CodeErrorView = 1;
    Redraw();
    EXPECT_TRUE(Plots(ManualPanelHandle, MAIN_GRAPH).empty());
    EXPECT_NE(qarn::ui::testing::Axis(ManualPanelHandle, MAIN_GRAPH, VAL_XAXIS)
                  .name.find("Коды АЦП (DNL и INL нет: "),
              std::string::npos);
}

// One block length and rate, with the digits after the point that the peak frequency must then
// show.
struct DigitsCase {
    int points;
    double rateKhz;
    int decimals;
};

class PeakDigitsTest : public MeasurePanelTest, public ::testing::WithParamInterface<DigitsCase> {};

// The peak frequency, to the digits its bin width allows; its value as before.
TEST_P(PeakDigitsTest, FollowTheBinWidth) {
    const DigitsCase &c = GetParam();
    // Replaces the 120 kHz from SetUp, while RealRate stays at 120. The digits and the value must
    // therefore follow the rate stored with the block.
    DataMeta.frameRateKhz = c.rateKhz;
    PutBlock(kFirstOnly, kFiveVolts, c.points, [](int i, int) { return ToneCode(i, 0.1); });
    GraphType = 1;
    Redraw();
    EXPECT_EQ(testsupport::AttributeOf(ManualPanelHandle, MAIN_SPECTRUM_AUX_1, ATTR_PRECISION),
              c.decimals);
    // The bin width in Hz. For 10000 points at 5 kHz it is 0.5 Hz, and the tone of 0.1 cycles per
    // sample lies at 500 Hz, 1000 bins up. The displayed value must remain the exact product,
    // whatever the digits shown.
    const double df = c.rateKhz * 1000.0 / c.points;
    EXPECT_DOUBLE_EQ(testsupport::DoubleOf(ManualPanelHandle, MAIN_SPECTRUM_AUX_1),
                     SnrPeakBin * df);
}

INSTANTIATE_TEST_SUITE_P(Table, PeakDigitsTest,
                         ::testing::Values(DigitsCase{8192, 120.0, 0},    // 14.6 Hz
                                           DigitsCase{10000, 5.0, 1},     // 0.5 Hz
                                           DigitsCase{100000, 9.0, 2},    // 0.09 Hz
                                           DigitsCase{1000, 400.0, 0}));  // 400 Hz

}  // namespace
