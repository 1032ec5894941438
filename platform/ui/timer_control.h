// Timer controls: hidden widgets whose callback gets EVENT_TIMER_TICK at every interval.
#pragma once

#include "platform/ui/panel_table.h"

namespace qarn::ui {

bool IsValidInterval(double seconds);
// Starts ticking (if enabled) for a control of a freshly loaded panel.
void StartTimer(int panel, Control &control);
void SetTimerInterval(Control &control, double seconds);
void SetTimerEnabled(Control &control, bool enabled);
// One tick now, under the rules of the event loop. Returns the callback's result, or 0
// when the tick is held back.
int DeliverTick(int panel, int control);

}  // namespace qarn::ui
