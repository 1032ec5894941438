// Streaming passes end to end: the codes that arrive in Data, the published block, the
// two read paths, the loop switch, and what the user may do while a large run waits.
#include <gtest/gtest.h>

#include <QTimer>

#include "acquisition/read_thread.h"
#include "acquisition/run_control.h"
#include "devlink/module_commands.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/failure_text.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/trace_tools.h"

namespace {

// Drives whole passes through RunSoft, the panel buttons and the timer tick, with counting
// channels as the known input. A pass fills Data with interleaved frames and then publishes its
// shape in DataOn, DataNch and DataNPoints, which the checks read back. RunSoft handles events
// while a large run waits, so single-shot timers armed before the call play the user in the middle
// of it. The state is global, so tests clear the flags they watch beforehand and put loop settings
// back afterwards.
constexpr int kTimer = 126;
constexpr int kStopButton = 111;
constexpr int kQuitButton = 125;

// Frame after frame, every enabled channel counts frames: nothing lost or repeated.
void ExpectCounterBlock(int points, int channels, int from = 0) {
    // Samples are interleaved by frame: with 8 channels, frame 1 column 2 is Data[10]. A failed
    // assertion leaves only this helper, so the calling test goes on.
    for (int i = from; i < points; ++i)
        for (int k = 0; k < channels; ++k)
            ASSERT_EQ(Data[i * channels + k], CounterCode(i)) << "frame " << i << " column " << k;
}

class RunControlTest : public AcquisitionTest {};

TEST_F(RunControlTest, SmallAndLargeRunsHoldTheCounterPatternAndPublishTheBlock) {
    Start(AllCounters());
    RatekHz = 400.0;
    struct Case {
        std::initializer_list<int> channels;
        int points;
        int gain;
    };
    // The path depends on points times channels: 2 x 70,000 = 140,000 also reaches 131,072 and
    // uses the read thread, while 131,071 stays one sample short of it.
    const Case cases[] = {
        {{0}, 1000, 0},
        {{2, 5}, 3000, 3},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 100, 1},
        {{1, 6}, 70000, 2},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 16384, 0},  // 131,072: the read thread
        {{3}, 131071, 0},                      // just below: one request
    };
    for (const Case &c : cases) {
        Channels(c.channels, c.points, c.gain);
        const int n = static_cast<int>(c.channels.size());
        RunSoft();
        SCOPED_TRACE(testing::Message() << n << " channels x " << c.points);
        EXPECT_EQ(StatusColor(), kColorGreen);
        EXPECT_EQ(DataOn, 1);
        EXPECT_EQ(DataNch, n);
        EXPECT_EQ(DataNPoints, c.points);
        EXPECT_EQ(DataRate, Rate);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(DrawChanOn[i], ChannelOn[i]);
            EXPECT_EQ(DrawGain[i], c.gain);
        }
        ExpectCounterBlock(c.points, n);
    }
    // One check after the loop covers all the cases, because a later good pass does not clear a
    // red error light.
    EXPECT_NE(ErrorColor(), kColorRed);
}

TEST_F(RunControlTest, ChannelsArriveInAscendingOrderWhateverTheirSignals) {
    Start({"--signal", "0:counter", "--signal", "2:dc:1.0", "--signal", "5:dc:-2.0"});
    // The channels are named out of order on purpose: the columns must still be 0, 2, 5.
    Channels({5, 0, 2}, 2000);
    RunSoft();
    ASSERT_EQ(DataNch, 3);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(Data[i * 3], CounterCode(i));
        // Both constants fit 409.6 codes per volt: 1.0 V gives 409.6, rounded to 410, and -2.0 V
        // gives -819.2, rounded to -819.
        ASSERT_EQ(Data[i * 3 + 1], 410);
        ASSERT_EQ(Data[i * 3 + 2], -819);
    }
}

TEST_F(RunControlTest, NoChannelPublishesAnEmptyBlockAsASuccess) {
    Start({});
    Channels({}, 1000);
    RunSoft();
    EXPECT_EQ(StatusColor(), kColorGreen);
    EXPECT_EQ(DataOn, 1);
    EXPECT_EQ(DataNch, 0);
}

TEST_F(RunControlTest, APassThatWouldNotFitTheBuffersIsRefused) {
    Start({});
    struct Case {
        std::initializer_list<int> channels;
        int points;
        bool fits;
    };
    // Whole blocks of 8,192 samples must fit in 1,000,000, and their count is the quotient plus
    // one. 124,927 x 8 = 999,416 takes 122 blocks, or 999,424 samples, and fits; 125,000 x 8 takes
    // 123 blocks, or 1,007,616, and does not.
    const Case cases[] = {
        {{0}, 200001, false},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 125000, false},  // the last block would pass the end of Data
        {{0, 1, 2, 3, 4, 5, 6, 7}, 124927, true},
        {{0}, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunFitsBuffers(c.points, int(c.channels.size())), c.fits) << c.points;
    Channels({0, 1, 2, 3, 4, 5, 6, 7}, 125000);
    // Cleared so that a 1 after the pass could only come from publishing; the refusal must leave
    // it alone and send no start request.
    DataOn = 0;
    RunSoft();
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(ErrorColor(), kColorRed);
    EXPECT_EQ(DataOn, 0);
    EXPECT_TRUE(testsupport::TraceLines(Trace(),
                                        {"in=" + testsupport::RequestHex(0, qarn::kCmdStartAdc, 0)})
                    .empty());
}

TEST_F(RunControlTest, WithoutTheLoopSwitchOnePassRunsPerPress) {
    Start(AllCounters());
    Channels({0}, 500);
    SoftLoop = 0;
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, 110), 0);  // the streaming button
    // The press only arms the mode; the pass itself runs on the next tick, which also disarms it.
    EXPECT_EQ(RunMode, 1);
    EXPECT_EQ(RunType, 1);
    qarn::ui::testing::Tick(ManualPanelHandle, kTimer);
    EXPECT_EQ(RunMode, 0);
    EXPECT_EQ(DataNPoints, 500);
    // Zeroed so that a second pass would show by writing its 500 points here.
    DataNPoints = 0;
    qarn::ui::testing::Tick(ManualPanelHandle, kTimer);
    EXPECT_EQ(DataNPoints, 0) << "no pass after the single one";
}

TEST_F(RunControlTest, TheLoopCountsPassesFromZero) {
    Start(AllCounters());
    Channels({0}, 200);
    ChannelLoop = 1;
    // The callback is called directly, and its panel and control arguments are plain zeros.
    ADCHAN_F(0, 0, EVENT_COMMIT, nullptr, 0, 0);
    for (unsigned pass = 0; pass < 3; ++pass) {
        qarn::ui::testing::Tick(ManualPanelHandle, kTimer);
        // The text carries the number of passes before this one, so the third tick shows 2.
        EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_MESSAGE),
                  "Loop=" + std::to_string(pass));
    }
    EXPECT_EQ(RunMode, 1);
    ADCHAN_F(0, 0, EVENT_COMMIT, nullptr, 0, 0);  // the same button stops it
    EXPECT_EQ(RunMode, 0);
    ChannelLoop = 0;
}

// A large run that takes a while: 8 channels x 32,768 points at 120 kHz is 2.2 s.
void LongRun() {
    AcquisitionTest::Channels({0, 1, 2, 3, 4, 5, 6, 7}, 32768);
    RatekHz = 120.0;
}

TEST_F(RunControlTest, TheStopButtonEndsALargeRunAndPublishesTheWholeFramesItGot) {
    Start(AllCounters());
    LongRun();
    // At 120 kHz a block takes 8,192 / 120 = 68.3 ms, so the stop at 400 ms comes after several
    // blocks and long before the end.
    QTimer::singleShot(400, [] { qarn::ui::testing::Click(ManualPanelHandle, kStopButton); });
    DataOn = 0;
    RunSoft();
    EXPECT_EQ(ReadThreadErrorNumber, 5);
    EXPECT_EQ(StopCommandFlag, 0);
    // A stopped run turns both lights red although its data is published, so colour alone does not
    // tell whether there is a new block.
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(ErrorColor(), kColorRed);
    const int copied = static_cast<int>(BlocksDone.load());
    // The upper bound is the run's own block total: 262,144 samples / 8,192 = 32, plus one.
    ASSERT_GE(copied, 1);
    ASSERT_LT(copied, 33);
    // 8,192 samples a block, 8 a frame: the block is whole frames.
    EXPECT_EQ(DataOn, 1);
    EXPECT_EQ(DataNch, 8);
    EXPECT_EQ(DataNPoints, copied * 1024);
    ExpectCounterBlock(DataNPoints, 8);
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT),
              "Сбор остановлен: получено " + PointsText(DataNPoints));
    auto plots = qarn::ui::testing::Plots(ManualPanelHandle, MAIN_GRAPH);
    ASSERT_EQ(plots.size(), 1u) << "the block is drawn";
    EXPECT_EQ(plots[0].x.size(), std::size_t(DataNPoints));
}

TEST_F(RunControlTest, ATickDuringALargeRunStartsNothing) {
    Start(AllCounters());
    LongRun();
    // Everything a tick needs to start a pass is set, so only the run in progress can hold it
    // back.
    SoftLoop = 1;
    RunMode = 1;
    RunType = 1;
    LoopsN = 0;
    QTimer::singleShot(300, [] { qarn::ui::testing::Tick(ManualPanelHandle, kTimer); });
    RunSoft();
    EXPECT_EQ(LoopsN, 0u) << "the tick during the run passed nothing";
    EXPECT_EQ(testsupport::TraceLines(Trace(),
                                      {"in=" + testsupport::RequestHex(0, qarn::kCmdStartAdc, 0)})
                  .size(),
              1u);
    RunMode = 0;
    SoftLoop = 0;
}

TEST_F(RunControlTest, QuitDuringALargeRunStopsItAndEndsTheProgramAfterTheReadThread) {
    Start(AllCounters());
    LongRun();
    RunMode = 1;
    RunType = 1;
    SoftLoop = 0;
    // The pass starts from a tick inside the event loop, so the quit at 300 ms arrives while that
    // pass is still waiting further up the call stack.
    QTimer::singleShot(0, [] { qarn::ui::testing::Tick(ManualPanelHandle, kTimer); });
    QTimer::singleShot(300, [] { qarn::ui::testing::Click(ManualPanelHandle, kQuitButton); });
    EXPECT_EQ(RunUserInterface(), 0);
    // Both must hold once the loop has returned: the thread has finished and the module is
    // released. Releasing it with the thread still reading would pull the module from under a live
    // request.
    EXPECT_EQ(IsReadThreadComplete, 1);
    EXPECT_EQ(pModule, nullptr);
    EXPECT_EQ(ReadThreadErrorNumber, 5) << "the quit asked the run to stop";
    EXPECT_LT(DataNPoints, 32768);
    ExpectCounterBlock(DataNPoints, 8);
}

TEST_F(RunControlTest, FileActionsDuringALargeRunAreRefusedAndRedrawsWait) {
    Start(AllCounters());
    LongRun();
    GraphType = 0;
    QTimer::singleShot(300, [] {
        // This answer is for a dialog that must not open; the empty dialog list below proves that
        // none did.
        qarn::ui::testing::QueueFileAnswer("/nonexistent/never.dat");
        qarn::ui::testing::Click(ManualPanelHandle, 124);  // load a data file
        qarn::ui::testing::Click(ManualPanelHandle, 123);  // save one
        qarn::ui::testing::Enter(ManualPanelHandle, MAIN_GRAPH_TYPE, 2);
    });
    RunSoft();
    auto messages = qarn::ui::testing::TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto &m : messages) EXPECT_EQ(m.title, "ОШИБКА");
    EXPECT_TRUE(qarn::ui::testing::TakeFileDialogs().empty());
    // The new graph type is accepted at once, but drawing waits for the run to end, so the single
    // plot shows the new block and not the old one.
    EXPECT_EQ(GraphType, 2);
    auto plots = qarn::ui::testing::Plots(ManualPanelHandle, MAIN_GRAPH);
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].x.size(), 10u) << "the histogram of the new block";
    EXPECT_EQ(RedrawPending, 0);
    GraphType = 0;
}

TEST_F(RunControlTest, TheProgressOfALargeRunIsShownAndClearedAtTheEnd) {
    Start(AllCounters());
    LongRun();
    std::string seen;
    QTimer::singleShot(500,
                       [&] { seen = testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT); });
    RunSoft();
    // The total is 33 although 262,144 samples are exactly 32 blocks, as one is added to the
    // quotient.
    EXPECT_NE(seen.find(" из 33"), std::string::npos) << seen;
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT), "");
}

}  // namespace
