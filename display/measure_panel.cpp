#include "display/measure_panel.h"

#include "analysis/measure_view.h"
#include "display/draw_ctrl.h"
#include "display/graph_screen.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

int MEASURE_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Open already: brought to the front. A handle that went with its main panel is
    // refused, and the panel is loaded again.
    if (MeasurePanelHandle > 0 && DisplayPanel(MeasurePanelHandle) == UIE_NO_ERROR) return 0;
    MeasurePanelHandle = LoadPanel(ManualPanelHandle, "test.uir", MEASURE_PANEL);
    if (MeasurePanelHandle < 0) {
        MeasurePanelHandle = 0;
        ShowStatus("Панель измерений не открыта: файл test.uir не найден или повреждён");
        return 0;
    }
    SetCtrlVal(MeasurePanelHandle, MEAS_CODE_ERRORS, CodeErrorView);
    MeasureSelectedChannel();
    DisplayPanel(MeasurePanelHandle);
    return 0;
}

int MEASURE_CLOSE_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || MeasurePanelHandle <= 0) return 0;
    DiscardPanel(MeasurePanelHandle);
    MeasurePanelHandle = 0;
    // The switch goes with its panel: the histogram view is the histogram again.
    if (CodeErrorView != 0) {
        CodeErrorView = 0;
        if (GraphType == 2) {
            DrawGraphScreen();
            DrawCtrl();
        }
    }
    return 0;
}

int MEASURE_CODES_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || MeasurePanelHandle <= 0) return 0;
    GetCtrlVal(MeasurePanelHandle, MEAS_CODE_ERRORS, &CodeErrorView);
    if (GraphType == 2) {
        DrawGraphScreen();
        DrawCtrl();
    }
    return 0;
}
