/*
 * Shows the outcome of device actions on the main panel through two lights and one text line. The
 * text always passes through ShowStatus, which replaces what was there, while AddStatus reads the
 * current text back and writes it out extended.
 */
#include "state/status_leds.h"

#include <string>

#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

void ShowDeviceSuccess(const char *note) {
    SetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, kColorGreen);
    ShowStatus(note);
}

void ShowDeviceFailure(const char *reason) {
    // Nothing in these functions resets this light, so it records that some failure has occurred
    // even after later successes.
    SetCtrlAttribute(ManualPanelHandle, MAIN_ERROR_LED, ATTR_INDICATOR_COLOR, kColorRed);
    SetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, kColorRed);
    ShowStatus(reason);
}

void ShowStatus(const char *text) {
    SetCtrlVal(ManualPanelHandle, MAIN_STATUS_TEXT, text != nullptr ? text : "");
}

void AddStatus(const char *text) {
    if (text == nullptr || text[0] == '\0') return;
    char shown[2048] = "";
    GetCtrlVal(ManualPanelHandle, MAIN_STATUS_TEXT, shown, sizeof shown);
    // An empty line is replaced, not extended, so the text never starts with a blank row.
    if (shown[0] == '\0') {
        ShowStatus(text);
        return;
    }
    ShowStatus((std::string(shown) + "\n" + text).c_str());
}
