/*
 * Loads a panel for a UI test, records commits and timer ticks in global vectors, and passes both
 * on to hooks a test may set. The vectors are emptied before a test, the hooks after it. RunUntil
 * spins the event loop and turns its exit code into success or timeout.
 */
#include "tests/platform/ui/ui_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace uitest {

std::vector<Event> gCommits;
std::vector<int> gTicks;
std::function<int(int, int)> gOnCommit;
std::function<void(int)> gOnTick;

namespace {

int OnCommit(int panel, int control, int event, void *, int, int) {
    gCommits.push_back({panel, control, event});
    return gOnCommit ? gOnCommit(panel, control) : 0;
}

int OnTick(int panel, int control, int event, void *, int, int) {
    if (event == EVENT_TIMER_TICK) gTicks.push_back(control);
    if (gOnTick) gOnTick(panel);
    return 0;
}

}  // namespace

const char *PanelFile() {
    return QARN_UI_TEST_PANEL;
}

void UiTest::SetUp() {
    RegisterCallback("ON_COMMIT", OnCommit);
    RegisterCallback("ON_TICK", OnTick);
    qarn::ui::testing::EnableTesting(true);
    gCommits.clear();
    gTicks.clear();
    panel_ = LoadPanel(0, PanelFile(), kTestPanel);
    ASSERT_GT(panel_, 0);
}

void UiTest::TearDown() {
    // Dropped before the panel goes: a hook may hold references to locals of the finished test
    // body.
    gOnCommit = nullptr;
    gOnTick = nullptr;
    if (panel_ > 0) DiscardPanel(panel_);
    RemovePopup(1);
    // No event loop runs here, so objects given to deleteLater would otherwise outlive the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qarn::ui::testing::TakeMessages();
    qarn::ui::testing::TakeFileDialogs();
}

bool RunUntil(const std::function<bool()> &done, int limitMs) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) QuitUserInterface(1);
    });
    poll.start(1);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QuitUserInterface(0); });
    limit.start(limitMs);
    return RunUserInterface() == 1;
}

}  // namespace uitest
