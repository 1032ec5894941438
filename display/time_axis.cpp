/*
 * Turns the view, the switch and the reported rate into one graph attribute, in which 0.0 means no
 * time axis.
 */
#include "display/time_axis.h"

#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

int TimeAxisOn = 0;

void ShowTimeAxis() {
    // A rate of zero leaves nothing to scale by.
    const bool shown = GraphType == 0 && TimeAxisOn != 0 && RealRate > 0.0;
    SetCtrlAttribute(ManualPanelHandle, MAIN_GRAPH, ATTR_TIME_AXIS_KHZ, shown ? RealRate : 0.0);
}

int TIME_AXIS_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(ManualPanelHandle, MAIN_TIME_AXIS, &TimeAxisOn);
    ShowTimeAxis();
    return 0;
}
