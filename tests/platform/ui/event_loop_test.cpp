// The event loop: nesting, processing what is pending, waiting for the next user event.
#include <QAbstractButton>
#include <QMetaObject>
#include <QTimer>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using EventLoopTest = UiTest;

// The first click is handled by the outer loop, whose callback blocks in a second loop. The
// toggle's quit with 3 ends only that one, so control returns to the callback, and its quit with 7
// then ends the outer loop.
TEST_F(EventLoopTest, QuitEndsTheInnermostRunningLoop) {
    const int panel = panel_;
    int inner = -1;
    gOnCommit = [&inner, panel](int, int control) {
        // The timer has to be set before the nested call, since nothing after RunUserInterface
        // runs until that loop has ended.
        if (control == T_COMMAND) {
            // A second loop inside a callback, ended by the next quit.
            QTimer::singleShot(0, [panel] { qarn::ui::testing::Click(panel, T_TOGGLE); });
            inner = RunUserInterface();
            QuitUserInterface(7);
        } else if (control == T_TOGGLE) {
            QuitUserInterface(3);
        }
        return 0;
    };
    QTimer::singleShot(0, [panel] { qarn::ui::testing::Click(panel, T_COMMAND); });
    QTimer watchdog;
    // -99 matches none of the expected results, so a loop that hangs fails the test instead of
    // blocking it. The timer repeats, so two nested loops would be ended one after the other.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QuitUserInterface(-99); });
    watchdog.start(3000);

    EXPECT_EQ(RunUserInterface(), 7);
    EXPECT_EQ(inner, 3);
}

// Were the 5 remembered, the loop below would return it instead of the 8 its own timer sends.
TEST_F(EventLoopTest, AQuitWithNoLoopRunningIsNotKeptForTheNextOne) {
    EXPECT_EQ(QuitUserInterface(5), 0);
    QTimer::singleShot(0, [] { QuitUserInterface(8); });
    EXPECT_EQ(RunUserInterface(), 8);
}

// No callback or timer but the watchdog quits here, so the result 0 comes from the closing of the
// windows alone.
TEST_F(EventLoopTest, ClosingTheLastPanelWindowEndsTheLoopsAndAPopupWindowItsPopup) {
    qarn::ui::testing::EnableTesting(false);
    const int second = LoadPanel(0, PanelFile(), kSecondPanel);
    QWidget *main = qarn::ui::testing::Widget(panel_, T_INT)->window();
    QWidget *popup = qarn::ui::testing::Widget(second, S_VALUE)->window();
    DisplayPanel(panel_);
    InstallPopup(second);
    // The popup goes first, while the main window still keeps the loop running.
    QTimer::singleShot(0, [popup, main] {
        popup->close();
        main->close();
    });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] { QuitUserInterface(-99); });
    watchdog.start(3000);
    EXPECT_EQ(RunUserInterface(), 0);
    // Closing its window has already taken the popup off, so none is left to remove.
    EXPECT_EQ(RemovePopup(0), UIE_NO_POPUP);
    qarn::ui::testing::EnableTesting(true);
    DiscardPanel(second);
}

// The close itself gives no result: 4 can only come from the callback of C_QUIT, so it shows that
// the close was turned into a commit.
TEST_F(EventLoopTest, AClosedWindowThatNamesACloseControlStaysAndCommitsIt) {
    qarn::ui::testing::EnableTesting(false);
    const int closing = LoadPanel(0, PanelFile(), kClosingPanel);
    ASSERT_GT(closing, 0);
    DisplayPanel(closing);
    QWidget *window = qarn::ui::testing::Widget(closing, C_QUIT)->window();
    gOnCommit = [closing](int panel, int control) {
        if (panel == closing && control == C_QUIT) QuitUserInterface(4);
        return 0;
    };
    QTimer::singleShot(0, [window] { window->close(); });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] { QuitUserInterface(-99); });
    watchdog.start(3000);
    EXPECT_EQ(RunUserInterface(), 4) << "the close committed the quit control";
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(gCommits.size(), 1u);
    EXPECT_EQ(gCommits[0].control, C_QUIT);
    qarn::ui::testing::EnableTesting(true);
    DiscardPanel(closing);
}

// Unlike a clicked button, whose commit the wait consumes, a close both ends the wait and still
// runs its control's callback, once events are processed again.
TEST_F(EventLoopTest, ACloseDuringGetUserEventEndsTheWaitThenItsControlCommits) {
    const int closing = LoadPanel(0, PanelFile(), kClosingPanel);
    QWidget *window = qarn::ui::testing::Widget(closing, C_QUIT)->window();
    QTimer::singleShot(0, [window] { window->close(); });
    int panel = 0;
    int control = 0;
    ASSERT_EQ(GetUserEvent(1, &panel, &control), EVENT_COMMIT);
    EXPECT_EQ(panel, closing);
    EXPECT_EQ(control, C_QUIT);
    EXPECT_TRUE(gCommits.empty()) << "the callback waits for the wait to be over";
    EXPECT_TRUE(RunUntil([] { return !gCommits.empty(); }));
    ASSERT_EQ(gCommits.size(), 1u);
    EXPECT_EQ(gCommits[0].control, C_QUIT);
    DiscardPanel(closing);
}

TEST_F(EventLoopTest, CallCtrlCallbackRunsTheCallbackWithItsEvent) {
    int result = -1;
    // The callback's return value, 9, is what must arrive in result.
    gOnCommit = [](int, int) { return 9; };
    EXPECT_EQ(CallCtrlCallback(panel_, T_COMMAND, EVENT_COMMIT, 0, 0, &result), 0);
    EXPECT_EQ(result, 9);
    ASSERT_EQ(gCommits.size(), 1u);
    EXPECT_EQ(gCommits[0].control, T_COMMAND);
    EXPECT_EQ(CallCtrlCallback(panel_, T_TEXT, EVENT_COMMIT, 0, 0, &result), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(CallCtrlCallback(panel_, 999, EVENT_COMMIT, 0, 0, nullptr), UIE_BAD_CONTROL);
}

TEST_F(EventLoopTest, ProcessSystemEventsRunsWhatIsPendingAndReturns) {
    auto *button = WidgetOf<QAbstractButton>(panel_, T_COMMAND);
    // A queued call only posts the click, so it happens when events are next processed and not on
    // this line.
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    EXPECT_TRUE(gCommits.empty());
    ASSERT_EQ(ProcessSystemEvents(), 0);
    ASSERT_EQ(gCommits.size(), 1u);
    EXPECT_EQ(gCommits[0].control, T_COMMAND);
}

TEST_F(EventLoopTest, GetUserEventEndsOnACommitAndConsumesIt) {
    auto *button = WidgetOf<QAbstractButton>(panel_, T_COMMAND);
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    int panel = 0;
    int control = 0;
    ASSERT_EQ(GetUserEvent(1, &panel, &control), EVENT_COMMIT);
    EXPECT_EQ(panel, panel_);
    EXPECT_EQ(control, T_COMMAND);
    EXPECT_TRUE(gCommits.empty()) << "the callback of a consumed commit ran";

    button->click();  // no wait now: the callback runs again
    EXPECT_EQ(gCommits.size(), 1u);
}

// Queued events come back one per call, oldest first: T_INT, then T_RING, then 0 for an empty
// queue. A call that may wait also returns at once when an event is there.
TEST_F(EventLoopTest, GetUserEventWithoutWaitingAnswersAtOnce) {
    int panel = -1;
    int control = -1;
    EXPECT_EQ(GetUserEvent(0, &panel, &control), 0);
    qarn::ui::testing::QueueUserEvent(panel_, T_INT);
    qarn::ui::testing::QueueUserEvent(panel_, T_RING);
    ASSERT_EQ(GetUserEvent(0, &panel, &control), EVENT_COMMIT);
    EXPECT_EQ(control, T_INT);
    ASSERT_EQ(GetUserEvent(1, &panel, &control), EVENT_COMMIT);
    EXPECT_EQ(control, T_RING);
    EXPECT_EQ(GetUserEvent(0, &panel, &control), 0);
    EXPECT_EQ(GetUserEvent(2, &panel, &control), UIE_BAD_VALUE_KIND);
}

TEST_F(EventLoopTest, TimerTicksRunWhileGetUserEventWaits) {
    const int panel = panel_;
    gOnTick = [panel](int) {
        // Testing for exactly 3 queues the event once, even if more ticks follow before the wait
        // returns.
        if (gTicks.size() == 3) qarn::ui::testing::QueueUserEvent(panel, T_SWITCH);
    };
    // Should the ticks not come, this ends the wait with the wrong control.
    QTimer::singleShot(3000, [panel] { qarn::ui::testing::QueueUserEvent(panel, T_TEXT); });
    int p = 0;
    int control = 0;
    ASSERT_EQ(GetUserEvent(1, &p, &control), EVENT_COMMIT);
    EXPECT_EQ(control, T_SWITCH);
    // A further tick may come before the wait ends, so three is a lower bound.
    EXPECT_GE(gTicks.size(), 3u);
}

}  // namespace
}  // namespace uitest
