/*
 * Takes the user's changes on the main panel into the shared state. Each callback reacts only to
 * EVENT_COMMIT and updates its globals; all but ALL_CHAN_F then call DrawCtrl, which writes the
 * state back to the panel with the dimming that follows from it. A change of view, format, plot
 * colour or drawn channel calls DrawGraphScreen before that.
 */
#include "display/display_callbacks.h"

#include "display/draw_ctrl.h"
#include "display/graph_screen.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace {

bool ViewIndexValid() { return GraphType >= 0 && GraphType <= 2; }

}  // namespace

// Reads the whole group whichever control fired, so one callback can serve them all.
int CHAN_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int p = ManualPanelHandle;
    GetCtrlVal(p, MAIN_SAMPLE_CHANNEL, &ChannelAd);
    GetCtrlVal(p, MAIN_SAMPLE_LOOP, &ChannelLoop);
    GetCtrlVal(p, MAIN_SAMPLE_GAIN, &ChannelGain);
    GetCtrlVal(p, MAIN_STREAM_LOOP, &SoftLoop);
    GetCtrlVal(p, MAIN_POINTS, &NPoints);
    GetCtrlVal(p, MAIN_FRAME_DELAY, &InterKadrDelay);
    for (int i = 0; i < 8; ++i) {
        GetCtrlVal(p, ChannelOnEvent[i], &ChannelOn[i]);
        GetCtrlVal(p, ChannelGainEvent[i], &ChannelArrayGain[i]);
    }
    DrawCtrl();
    return 0;
}

int RATE_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(ManualPanelHandle, MAIN_RATE_KHZ, &RatekHz);
    DrawCtrl();
    return 0;
}

int GRAPH_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (ViewIndexValid()) {
        const int p = ManualPanelHandle;
        const int g = GraphType;
        // These settings belong to the view on show; the other two views keep theirs.
        GetCtrlVal(p, MAIN_BACKGROUND_COLOR, &FonColor[g]);
        GetCtrlVal(p, MAIN_GRID_COLOR, &GridColor[g]);
        GetCtrlVal(p, MAIN_AUTOSCALE_Y, &AutoScaleY[g]);
        GetCtrlVal(p, MAIN_AUTOSCALE_X, &AutoScaleX[g]);
        GetCtrlVal(p, MAIN_Y_MIN, &MinY[g]);
        GetCtrlVal(p, MAIN_Y_MAX, &MaxY[g]);
        GetCtrlVal(p, MAIN_X_MIN, &MinX[g]);
        GetCtrlVal(p, MAIN_X_MAX, &MaxX[g]);
    }
    DrawCtrl();
    return 0;
}

int GRAPH_REDRAW_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(ManualPanelHandle, MAIN_GRAPH_TYPE, &GraphType);
    DrawGraphScreen();
    DrawCtrl();
    return 0;
}

int GRAPH1_REDRAW_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // DrawCtrl puts a fixed 1 or 0 into this control in views 1 and 2; reading it there would
    // overwrite the format chosen for view 0.
    if (GraphType == 0) GetCtrlVal(ManualPanelHandle, MAIN_ADC_FORMAT, &AdcFormat);
    if (ViewIndexValid()) GetCtrlVal(ManualPanelHandle, MAIN_PLOT_COLOR, &GraphColor[GraphType]);
    DrawGraphScreen();
    DrawCtrl();
    return 0;
}

int CHANDRAW_F(int, int control, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The pressed control's position gives the channel. Its value is not read: DrawCtrl switches
    // on the button of SoftChannel and the other seven off, so the eight act as one choice.
    for (int i = 0; i < 8; ++i) {
        if (ChanDrawEvent[i] == control) {
            SoftChannel = i;
            DrawGraphScreen();
            DrawCtrl();
            return 0;
        }
    }
    return 0;
}

int ALL_CHAN_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(ManualPanelHandle, MAIN_ALL_CHAN_DRAW, &AllChanDraw);
    return 0;
}
