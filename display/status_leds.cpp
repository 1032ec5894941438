/*
 * Reports a device action's outcome by setting indicator colours on the main panel, with no state
 * kept here.
 */
#include "display/status_leds.h"

#include "app/shared_state.h"
#include "display/main_panel_controls.h"
#include "platform/ui/ui.h"

void ShowDeviceSuccess() {
    SetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, kColorGreen);
}

void ShowDeviceFailure() {
    // ShowDeviceSuccess does not write this light.
    SetCtrlAttribute(ManualPanelHandle, MAIN_ERROR_LED, ATTR_INDICATOR_COLOR, kColorRed);
    SetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, kColorRed);
}
