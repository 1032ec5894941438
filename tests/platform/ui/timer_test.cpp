// Timer controls: ticks by hand and by the clock, enabling, and what holds them back.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using TimerTest = UiTest;

// Tick reports 0 for a disabled timer as well, without running its callback, so the code alone
// does not say that a tick was delivered; gTicks does. A control of another kind and a number with
// no control give different errors.
TEST_F(TimerTest, TickDeliversOneTickToAnEnabledTimer) {
    ASSERT_EQ(qarn::ui::testing::Tick(panel_, T_TIMER), 0);
    EXPECT_EQ(gTicks, std::vector<int>{T_TIMER});

    int enabled = -1;
    ASSERT_EQ(GetCtrlAttribute(panel_, T_TIMER_OFF, ATTR_ENABLED, &enabled), 0);
    EXPECT_EQ(enabled, 0);  // "enabled" false in the file
    EXPECT_EQ(qarn::ui::testing::Tick(panel_, T_TIMER_OFF), 0);
    EXPECT_EQ(gTicks.size(), 1u);
    ASSERT_EQ(SetCtrlAttribute(panel_, T_TIMER_OFF, ATTR_ENABLED, 1), 0);
    qarn::ui::testing::Tick(panel_, T_TIMER_OFF);
    EXPECT_EQ(gTicks.back(), T_TIMER_OFF);

    EXPECT_EQ(qarn::ui::testing::Tick(panel_, T_INT), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(qarn::ui::testing::Tick(panel_, 99), UIE_BAD_CONTROL);
    EXPECT_TRUE(gCommits.empty());
}

// Waiting for three ticks shows that the timer repeats. The disabled timer of the same panel must
// not appear among them.
TEST_F(TimerTest, TheClockTicksInsideANestedLoopAtTheGivenInterval) {
    ASSERT_EQ(SetCtrlAttribute(panel_, T_TIMER, ATTR_INTERVAL, 0.005), 0);
    double interval = 0;
    GetCtrlAttribute(panel_, T_TIMER, ATTR_INTERVAL, &interval);
    EXPECT_EQ(interval, 0.005);
    EXPECT_TRUE(RunUntil([] { return gTicks.size() >= 3; }));
    for (int control : gTicks) EXPECT_EQ(control, T_TIMER);
}

TEST_F(TimerTest, ADisabledTimerDoesNotTick) {
    ASSERT_EQ(SetCtrlAttribute(panel_, T_TIMER, ATTR_ENABLED, 0), 0);
    // False means that the wait ended without a single tick.
    EXPECT_FALSE(RunUntil([] { return !gTicks.empty(); }, 100));
}

// The callback handles events itself, so the timer can come due again while the callback is still
// running. A tick let in at that point would raise depth to 2; deepest staying at 1 shows that
// none was.
TEST_F(TimerTest, ATickIsNotDeliveredWhileTheLastOneIsStillRunning) {
    int depth = 0;
    int deepest = 0;
    gOnTick = [&depth, &deepest](int) {
        ++depth;
        deepest = std::max(deepest, depth);
        for (int i = 0; i < 5; ++i) {  // like an acquisition waiting for its read thread
            Delay(0.01);
            ProcessSystemEvents();
        }
        --depth;
    };
    // Two ticks are needed, to show that ticks go on once a callback has returned.
    EXPECT_TRUE(RunUntil([] { return gTicks.size() >= 2; }));
    EXPECT_EQ(deepest, 1);
}

// The panel goes away in the middle of its own callback. Tick must still return 0, so nothing of
// the panel may be used after the callback comes back.
TEST_F(TimerTest, ATimerMayDiscardItsOwnPanel) {
    gOnTick = [](int panel) { DiscardPanel(panel); };
    ASSERT_EQ(qarn::ui::testing::Tick(panel_, T_TIMER), 0);
    int value = 0;
    EXPECT_EQ(GetCtrlVal(panel_, T_INT, &value), UIE_BAD_PANEL);
    // One tick, the one given by hand, is expected in the list, so only a second would mean that
    // the clock was still running.
    EXPECT_FALSE(RunUntil([] { return gTicks.size() > 1; }, 50)) << "the timer went on";
    panel_ = 0;
}

// Opens a real message box and closes it from a timer that runs in the box's own event loop.
TEST_F(TimerTest, TicksAreHeldBackWhileAMessageIsOpen) {
    qarn::ui::testing::EnableTesting(false);
    const int panel = panel_;
    // The starting values 99 and -1 fail the checks below if the lambda never ran.
    std::size_t ticksWhileOpen = 99;
    int handTick = -1;
    QString title;
    QTimer::singleShot(150, [&] {
        ticksWhileOpen = gTicks.size();
        handTick = qarn::ui::testing::Tick(panel, T_TIMER);
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w); b != nullptr && b->isVisible()) box = b;
        if (box == nullptr) return;
        title = box->windowTitle();
        // Closes the box, which lets the MessagePopup call below return.
        box->button(QMessageBox::Ok)->click();
    });
    // Drops the ticks from before the box, so that the count taken while it is open starts at
    // zero.
    gTicks.clear();
    ASSERT_EQ(MessagePopup("СТАТУС", "Проверка"), 0);
    qarn::ui::testing::EnableTesting(true);

    EXPECT_EQ(title, "СТАТУС");
    EXPECT_EQ(ticksWhileOpen, 0u);
    // The tick by hand was accepted but held back, as the empty list on the next line shows.
    EXPECT_EQ(handTick, 0);
    EXPECT_TRUE(gTicks.empty());
    EXPECT_TRUE(RunUntil([] { return !gTicks.empty(); })) << "ticks come back after the popup";
}

}  // namespace
}  // namespace uitest
