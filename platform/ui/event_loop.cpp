// The event loop entry points and the routing of commits.
#include <deque>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/ui/dispatch.h"
#include "platform/ui/panel_table.h"
#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

// Both lists point at loops on the stack of running calls; each call removes its entry before its
// loop goes out of scope.
std::vector<QEventLoop *> gRunLoops;   // RunUserInterface, innermost last
std::vector<QEventLoop *> gWaitLoops;  // GetUserEvent waits, innermost last
// Counts polling calls as well as waiting ones, so it can be above zero while gWaitLoops is empty.
int gCapturing = 0;                    // GetUserEvent calls under way
std::deque<std::pair<int, int>> gEvents;
std::vector<std::pair<int, int>> gAfterWaits;  // CommitSoon while a wait was under way
int gModal = 0;

void PostCommit(int panel, int control) {
    QTimer::singleShot(0, QCoreApplication::instance(), [panel, control] {
        // A wait that began meanwhile ends for it too.
        if (gCapturing > 0) {
            CommitSoon(panel, control);
            return;
        }
        Commit(panel, control);
    });
}

}  // namespace

void CommitSoon(int panel, int control) {
    // The pair goes into both lists: gEvents lets GetUserEvent return it, and gAfterWaits gets the
    // callback run later, which Commit does not do while capturing.
    if (gCapturing > 0) {
        gAfterWaits.emplace_back(panel, control);
        QueueEvent(panel, control);
        return;
    }
    PostCommit(panel, control);
}

void QueueEvent(int panel, int control) {
    gEvents.emplace_back(panel, control);
    if (!gWaitLoops.empty()) gWaitLoops.back()->quit();
}

// The result is 0 for an unknown control, a queued commit and a missing callback alike. The lookup
// comes first, so a commit for a control already gone is not queued.
int Commit(int panel, int control) {
    Control *record = FindControl(panel, control);
    if (record == nullptr) return 0;
    if (gCapturing > 0) {
        QueueEvent(panel, control);
        return 0;
    }
    if (record->callback == nullptr) return 0;
    // The record may be gone when the callback returns (it can discard its panel).
    return record->callback(panel, control, EVENT_COMMIT, nullptr, 0, 0);
}

void EndAllRunLoops() {
    // exit only tells a loop to stop. Entries leave gRunLoops as each exec returns, so the list
    // does not change during this iteration.
    for (QEventLoop *loop : gRunLoops) loop->exit(0);
}

ModalScope::ModalScope() {
    // A count rather than a flag, so the end of an inner scope leaves ticks held back for the
    // outer one.
    ++gModal;
}
ModalScope::~ModalScope() {
    --gModal;
}
bool TicksHeldBack() {
    return gModal > 0;
}

}  // namespace qarn::ui

using namespace qarn::ui;

int RunUserInterface() {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    QEventLoop loop;
    gRunLoops.push_back(&loop);
    const int code = loop.exec();
    gRunLoops.pop_back();
    return code;
}

// With no RunUserInterface running there is nothing to end.
int QuitUserInterface(int code) {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    if (!gRunLoops.empty()) gRunLoops.back()->exit(code);
    return UIE_NO_ERROR;
}

int ProcessSystemEvents() {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return UIE_NO_ERROR;
}

int CallCtrlCallback(int panel, int control, int event, int eventData1, int eventData2,
                     int *returnValue) {
    Panel *p = nullptr;
    Control *record = nullptr;
    if (int rc = Resolve(panel, control, &p, &record); rc != UIE_NO_ERROR) return rc;
    if (record->callback == nullptr) return UIE_BAD_VALUE_KIND;
    // Called directly rather than through Commit, so it runs even during a GetUserEvent and with
    // any event number. record is not touched afterwards, since the callback may discard its
    // panel.
    const int result = record->callback(panel, control, event, nullptr, eventData1, eventData2);
    if (returnValue != nullptr) *returnValue = result;
    return UIE_NO_ERROR;
}

int GetUserEvent(int wait, int *panel, int *control) {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    if (wait != 0 && wait != 1) return UIE_BAD_VALUE_KIND;
    // Raised before any events are processed, so that commits arriving in either branch below are
    // queued instead of reaching callbacks.
    ++gCapturing;
    if (gEvents.empty()) {
        if (wait == 1) {
            QEventLoop loop;
            gWaitLoops.push_back(&loop);
            while (gEvents.empty()) loop.exec();
            gWaitLoops.pop_back();
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    --gCapturing;
    // Only the outermost call releases the held commits: a nested one takes the count from 2 to 1
    // and leaves them.
    if (gCapturing == 0)
        for (const auto &[p, c] : std::exchange(gAfterWaits, {})) PostCommit(p, c);
    if (gEvents.empty()) return 0;
    // This copies the pair, so p and c stay valid after pop_front.
    const auto [p, c] = gEvents.front();
    gEvents.pop_front();
    if (panel != nullptr) *panel = p;
    if (control != nullptr) *control = c;
    return EVENT_COMMIT;
}
