#include "platform/ui/timer_control.h"

#include <cmath>

#include <QTimer>

#include "platform/ui/dispatch.h"

namespace qarn::ui {
namespace {

constexpr double kLongestInterval = 1.0e6;  // seconds; keeps milliseconds within an int

int Milliseconds(double seconds) {
    const long ms = std::lround(seconds * 1000.0);
    return ms < 1 ? 1 : static_cast<int>(ms);
}

}  // namespace

bool IsValidInterval(double seconds) {
    return std::isfinite(seconds) && seconds > 0.0 && seconds <= kLongestInterval;
}

void StartTimer(int panel, Control &control) {
    auto *timer = new QTimer(control.widget->window());
    timer->setInterval(Milliseconds(control.interval));
    const int number = control.number;
    QObject::connect(timer, &QTimer::timeout, timer,
                     [panel, number] { DeliverTick(panel, number); });
    control.timer = timer;
    if (control.enabled) timer->start();
}

void SetTimerInterval(Control &control, double seconds) {
    control.interval = seconds;
    if (control.timer) control.timer->setInterval(Milliseconds(seconds));
}

void SetTimerEnabled(Control &control, bool enabled) {
    control.enabled = enabled;
    if (!control.timer) return;
    if (enabled)
        control.timer->start();
    else
        control.timer->stop();
}

int DeliverTick(int panel, int control) {
    Control *record = FindControl(panel, control);
    if (record == nullptr || record->kind != Kind::Timer) return 0;
    // A tick callback that processes events (an acquisition waiting for its read thread)
    // does not get a second tick on top of the first.
    if (TicksHeldBack() || !record->enabled || record->ticking || record->callback == nullptr)
        return 0;
    record->ticking = true;
    const int result = record->callback(panel, control, EVENT_TIMER_TICK, nullptr, 0, 0);
    // The callback may have discarded the panel.
    if (Control *again = FindControl(panel, control); again != nullptr) again->ticking = false;
    return result;
}

}  // namespace qarn::ui
