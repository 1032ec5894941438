// Waits of the user-interface thread that keep the window answering: they wait in short
// slices and process the pending events between them, say on the status line what they
// wait for, and end when the stop button is pressed. One such wait at a time.
#pragma once

#include "platform/kernel/kernel.h"

// How an answering wait ended.
enum WaitEnd {
    kWaitSignalled,  // the object was signalled (or the wait on it failed)
    kWaitTimedOut,
    kWaitStopped,  // the stop button, or a quit that asked for a stop
    kWaitRefused,  // another answering wait was under way: nothing was waited for
};

// An action that waits answering (a pass, a single sample, the debug run, a direct test)
// holds AcquisitionBusy from its begin to its end. While another one holds it, Begin
// refuses: false, and the status line says why. `what` names the action in words, a
// masculine noun ("Тест связи": "Тест связи не начат: ..."); `running` says what it is
// while it runs ("идёт тест связи").
bool BeginWaitingAction(const char *what, const char *running);
// Ends the action; what was asked for meanwhile is done now: the redraw, then the quit.
void EndWaitingAction();

// Waits at most timeOutMs (INFINITE: no limit) for an event or a thread's end. Once it
// has lasted 100 ms the status line shows waitingFor (null: leave it to eachSlice, which runs
// after every slice), and it is cleared again when the wait ends. The stop button ends
// the wait unless stopEndsWait is false (a read thread obeys the stop itself). A wait
// outside any action counts as one.
WaitEnd AnsweringWait(HANDLE object, DWORD timeOutMs, const char *waitingFor,
                      bool stopEndsWait = true, void (*eachSlice)() = nullptr);

// A pause that keeps the window answering; the stop button does not shorten it.
void AnsweringPause(DWORD milliseconds);
