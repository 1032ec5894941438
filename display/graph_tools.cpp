/*
 * Takes the X and left Y ranges the main graph shows now and stores them as the manual axis
 * settings of the current view, indexed by GraphType, then lets DrawCtrl push them to the panel.
 */
#include "display/graph_tools.h"

#include "display/draw_ctrl.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

int ZOOM_TO_AXES_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int g = GraphType;
    // The histogram's X axis is its drawing's, and its scaling controls are dimmed.
    if (g != 0 && g != 1) {
        ShowStatus("Масштаб не принят: в гистограмме оси задаёт её построение");
        return 0;
    }
    const int p = ManualPanelHandle;
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    // Both axes are read into locals first, so a failed read of either one leaves the stored
    // settings untouched.
    if (GetAxisScalingMode(p, MAIN_GRAPH, VAL_XAXIS, nullptr, &minX, &maxX) != 0 ||
        GetAxisScalingMode(p, MAIN_GRAPH, VAL_LEFT_YAXIS, nullptr, &minY, &maxY) != 0)
        return 0;
    MinX[g] = minX;
    MaxX[g] = maxX;
    MinY[g] = minY;
    MaxY[g] = maxY;
    AutoScaleX[g] = 0;
    AutoScaleY[g] = 0;
    DrawCtrl();
    ShowStatus(
        "Масштаб графика принят как настройки осей (сохраняются кнопкой «Сохранить настройки»)");
    return 0;
}
