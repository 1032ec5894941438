#include "display/answering_wait.h"

#include <chrono>
#include <string>

#include "display/draw_ctrl.h"
#include "display/graph_screen.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

namespace {

// The longest the window goes without its events being processed.
constexpr DWORD kSliceMs = 20;
// Shorter waits say nothing: a repeated short pass would only make the line flicker.
constexpr auto kShowAfter = std::chrono::milliseconds(100);
// A reason shown over the waiting text (a refused action) gives way to it again.
constexpr auto kReshowAfter = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

bool gWaiting = false;
std::string gRunning = "идёт другое действие";

// `what` begins the reason: the action with its verb ("Тест связи не начат").
void Refuse(const std::string &what) {
    ShowStatus((what + ": " + gRunning + "; дождитесь конца или нажмите «Стоп потока»").c_str());
}

DWORD SliceUntil(Clock::time_point deadline, bool limited) {
    if (!limited) return kSliceMs;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left < kSliceMs ? static_cast<DWORD>(left) : kSliceMs;
}

// The wait itself: object null sleeps the slices instead (a pause). *shown tells whether
// the status line took waitingFor.
WaitEnd WaitInSlices(HANDLE object, DWORD timeOutMs, const char *waitingFor, bool stopEndsWait,
                     void (*eachSlice)(), bool *shownOut) {
    const bool limited = timeOutMs != INFINITE;
    const Clock::time_point begun = Clock::now();
    const Clock::time_point deadline = begun + std::chrono::milliseconds(timeOutMs);
    Clock::time_point shownAt{};
    bool &shown = *shownOut;
    for (;;) {
        const DWORD slice = SliceUntil(deadline, limited);
        if (object == nullptr) {
            Sleep(slice);
        } else if (WaitForSingleObject(object, slice) != WAIT_TIMEOUT) {
            return kWaitSignalled;
        }
        if (eachSlice != nullptr) eachSlice();
        const Clock::time_point now = Clock::now();
        if (waitingFor != nullptr && now - begun >= kShowAfter &&
            (!shown || now - shownAt >= kReshowAfter)) {
            ShowStatus(waitingFor);
            shown = true;
            shownAt = now;
        }
        ProcessSystemEvents();
        if (stopEndsWait && StopCommandFlag != 0) {
            StopCommandFlag = 0;
            return kWaitStopped;
        }
        if (limited && Clock::now() >= deadline) {
            // A completion that came while the events were processed still counts.
            if (object != nullptr && WaitForSingleObject(object, 0) != WAIT_TIMEOUT)
                return kWaitSignalled;
            return kWaitTimedOut;
        }
    }
}

WaitEnd Wait(HANDLE object, DWORD timeOutMs, const char *waitingFor, bool stopEndsWait,
             void (*eachSlice)()) {
    if (gWaiting) {
        Refuse("Ожидание не начато");
        return kWaitRefused;
    }
    // Outside an action the wait is one: nothing else may start under it.
    const bool alone = AcquisitionBusy == 0;
    if (alone) {
        AcquisitionBusy = 1;
        gRunning = "идёт ожидание ответа модуля";
    }
    gWaiting = true;
    bool shown = false;
    const WaitEnd end =
        WaitInSlices(object, timeOutMs, waitingFor, stopEndsWait, eachSlice, &shown);
    gWaiting = false;
    // What it waited for is over; the caller says how it ended.
    if (shown) ShowStatus("");
    if (alone) EndWaitingAction();
    return end;
}

}  // namespace

bool BeginWaitingAction(const char *what, const char *running) {
    if (AcquisitionBusy != 0) {
        Refuse(std::string(what) + " не начат");
        return false;
    }
    AcquisitionBusy = 1;
    gRunning = running;
    // A stop pressed before the action began is not meant for it.
    StopCommandFlag = 0;
    return true;
}

void EndWaitingAction() {
    AcquisitionBusy = 0;
    StopCommandFlag = 0;
    // A quit asked for meanwhile goes first: the program is ending, drawing is wasted.
    if (RedrawPending != 0 && QuitPending == 0) {
        DrawGraphScreen();
        DrawCtrl();
    }
    if (QuitPending != 0) {
        QuitPending = 0;
        CallCtrlCallback(ManualPanelHandle, MAIN_QUIT, EVENT_COMMIT, 0, 0, nullptr);
    }
}

WaitEnd AnsweringWait(HANDLE object, DWORD timeOutMs, const char *waitingFor, bool stopEndsWait,
                      void (*eachSlice)()) {
    return Wait(object, timeOutMs, waitingFor, stopEndsWait, eachSlice);
}

void AnsweringPause(DWORD milliseconds) {
    Wait(nullptr, milliseconds, nullptr, false, nullptr);
}
