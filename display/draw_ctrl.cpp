// Pushes the shared state onto the main panel: settings values, the current view's
// scaling and colours, and the dimming that follows from them.
#include "display/draw_ctrl.h"
#include "display/time_axis.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace {

// Any nonzero flag dims, so settings and comparisons can be passed as they are.
void Dim(int control, int dimmed) {
    SetCtrlAttribute(ManualPanelHandle, control, ATTR_DIMMED, dimmed != 0 ? 1 : 0);
}

// Indexes arrays of three views, so g has to be 0 to 2; DrawCtrl checks that before the call.
void WriteViewSettings(int g) {
    const int p = ManualPanelHandle;
    SetCtrlVal(p, MAIN_PLOT_COLOR, GraphColor[g]);
    SetCtrlVal(p, MAIN_GRID_COLOR, GridColor[g]);
    SetCtrlVal(p, MAIN_BACKGROUND_COLOR, FonColor[g]);
    SetCtrlVal(p, MAIN_Y_MIN, MinY[g]);
    SetCtrlVal(p, MAIN_Y_MAX, MaxY[g]);
    SetCtrlVal(p, MAIN_X_MIN, MinX[g]);
    SetCtrlVal(p, MAIN_X_MAX, MaxX[g]);
    SetCtrlVal(p, MAIN_AUTOSCALE_Y, AutoScaleY[g]);
    SetCtrlVal(p, MAIN_AUTOSCALE_X, AutoScaleX[g]);
}

}  // namespace

// Writes the values first and the dimming after. The order of the dimming steps matters: what the
// histogram needs overrides what the autoscale flags set just before.
int DrawCtrl() {
    const int p = ManualPanelHandle;
    const int g = GraphType;
    // The per-view arrays hold three views; any other value (only a damaged settings
    // file could bring one) must not index them.
    const bool view = g >= 0 && g <= 2;

    SetCtrlVal(p, MAIN_SAMPLE_CHANNEL, ChannelAd);
    SetCtrlVal(p, MAIN_SAMPLE_LOOP, ChannelLoop);
    SetCtrlVal(p, MAIN_SAMPLE_GAIN, ChannelGain);

    // Views 1 and 2 show a fixed format while AdcFormat keeps the user's choice, which reappears
    // on return to view 0.
    if (g == 0) SetCtrlVal(p, MAIN_ADC_FORMAT, AdcFormat);
    else if (g == 1) SetCtrlVal(p, MAIN_ADC_FORMAT, 1);
    else if (g == 2) SetCtrlVal(p, MAIN_ADC_FORMAT, 0);

    SetCtrlVal(p, MAIN_GRAPH_TYPE, g);
    SetCtrlVal(p, MAIN_STREAM_LOOP, SoftLoop);
    SetCtrlVal(p, MAIN_POINTS, NPoints);

    if (view) WriteViewSettings(g);

    SetCtrlVal(p, MAIN_RATE_KHZ, RatekHz);
    SetCtrlVal(p, MAIN_FRAME_DELAY, InterKadrDelay);

    for (int i = 0; i < 8; ++i) {
        SetCtrlVal(p, ChannelOnEvent[i], ChannelOn[i]);
        SetCtrlVal(p, ChannelGainEvent[i], ChannelArrayGain[i]);
    }

    if (view) {
        // An axis's limits are open to the user only while its autoscaling is off.
        Dim(MAIN_Y_MIN, AutoScaleY[g]);
        Dim(MAIN_Y_MAX, AutoScaleY[g]);
        Dim(MAIN_X_MIN, AutoScaleX[g]);
        Dim(MAIN_X_MAX, AutoScaleX[g]);
        SetCtrlAttribute(p, MAIN_GRAPH, ATTR_GRID_COLOR, GridColor[g]);
        SetCtrlAttribute(p, MAIN_GRAPH, ATTR_PLOT_BGCOLOR, FonColor[g]);
    }

    Dim(MAIN_ADC_FORMAT, g != 0);
    Dim(MAIN_SPECTRUM_AUX_2, g != 1);
    Dim(MAIN_SNR, g != 1);
    Dim(MAIN_SPECTRUM_AUX_1, g != 1);

    // View 2 dims all six scaling controls, whatever its flags say. After leaving it, the two
    // autoscale switches have to be enabled again here; the four limits were already set from the
    // flags above.
    if (g == 2) {
        for (int control : {MAIN_AUTOSCALE_Y, MAIN_AUTOSCALE_X, MAIN_Y_MIN, MAIN_X_MIN, MAIN_X_MAX,
                            MAIN_Y_MAX})
            Dim(control, 1);
    } else {
        Dim(MAIN_AUTOSCALE_Y, 0);
        Dim(MAIN_AUTOSCALE_X, 0);
    }

    if (view) {
        // The histogram keeps the X range that its drawing chose.
        if (g != 2)
            SetAxisScalingMode(p, MAIN_GRAPH, VAL_XAXIS, AutoScaleX[g] != 0 ? VAL_AUTOSCALE : VAL_MANUAL,
                               MinX[g], MaxX[g]);
        SetAxisScalingMode(p, MAIN_GRAPH, VAL_LEFT_YAXIS, AutoScaleY[g] != 0 ? VAL_AUTOSCALE : VAL_MANUAL,
                           MinY[g], MaxY[g]);
    }

    // At most one button is on: with SoftChannel = 3 the fourth shows 1 and the rest 0.
    for (int i = 0; i < 8; ++i) SetCtrlVal(p, ChanDrawEvent[i], SoftChannel == i ? 1 : 0);
    // Dimming follows DrawChanOn, not the ChannelOn switches written above, so the two can differ
    // for a channel.
    for (int i = 0; i < 8; ++i) Dim(ChanDrawEvent[i], DrawChanOn[i] == 0);
    ShowTimeAxis();
    return 0;
}
