// How user actions and timer ticks reach the program's callbacks.
#pragma once

namespace qarn::ui {

// A commit on a control goes to a waiting GetUserEvent if there is one, else to the
// control's callback. Returns the callback's result (0 when no callback ran).
int Commit(int panel, int control);

// Ends every running RunUserInterface, with code 0.
void EndAllRunLoops();

// Queues a commit for GetUserEvent, ending its wait if one is waiting.
void QueueEvent(int panel, int control);

// A commit that must reach the control's callback even if a GetUserEvent waits now: the
// wait ends (it sees the commit too), and the callback runs from the event loop once no
// wait is under way any more.
void CommitSoon(int panel, int control);

// Timer ticks are held back while one of these lives (a modal message or file dialog).
class ModalScope {
  public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope &) = delete;
    ModalScope &operator=(const ModalScope &) = delete;
};
bool TicksHeldBack();

}  // namespace qarn::ui
