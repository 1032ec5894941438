// The event loop entry points and the routing of commits.
#include <deque>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/ui/dispatch.h"
#include "platform/ui/panel_table.h"
#include "platform/ui/ui.h"

namespace qarn_ui {
namespace {

std::vector<QEventLoop *> gRunLoops;   // RunUserInterface, innermost last
std::vector<QEventLoop *> gWaitLoops;  // GetUserEvent waits, innermost last
int gCapturing = 0;                    // GetUserEvent calls under way
std::deque<std::pair<int, int>> gEvents;
int gModal = 0;

}  // namespace

void QueueEvent(int panel, int control) {
    gEvents.emplace_back(panel, control);
    if (!gWaitLoops.empty()) gWaitLoops.back()->quit();
}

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
    for (QEventLoop *loop : gRunLoops) loop->exit(0);
}

ModalScope::ModalScope() {
    ++gModal;
}
ModalScope::~ModalScope() {
    --gModal;
}
bool TicksHeldBack() {
    return gModal > 0;
}

}  // namespace qarn_ui

using namespace qarn_ui;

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

int GetUserEvent(int wait, int *panel, int *control) {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    if (wait != 0 && wait != 1) return UIE_BAD_VALUE_KIND;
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
    if (gEvents.empty()) return 0;
    const auto [p, c] = gEvents.front();
    gEvents.pop_front();
    if (panel != nullptr) *panel = p;
    if (control != nullptr) *control = c;
    return EVENT_COMMIT;
}
