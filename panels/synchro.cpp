/*
 * Edits the start condition through a modal popup, keeping the Synchro variables and the panel's
 * controls in step. Opening copies the variables into the controls, then reads them back by the
 * same routine that serves later edits, which also sets the dimming and the threshold limits. A
 * committed update reads all the controls again, so an edit reaches the variables at once and
 * there is no cancel path. The closing button does one last read and removes the popup.
 */
#include "panels/synchro.h"

#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

// Set by each opening and used by the helpers below; negative after a failed load.
int SynchroPanelHandle = 0;

namespace {

void Dim(int control, int dimmed) {
    SetCtrlAttribute(SynchroPanelHandle, control, ATTR_DIMMED, dimmed);
}

// Which controls a mode can edit; a mode with no row leaves the dimming as it is.
void ApplyDimming() {
    switch (SynchroMode) {
        case 0:
            for (int c : {SYNC_TTL_MASK, SYNC_TTL_MODE, SYNC_AD_CHANNEL, SYNC_AD_GAIN, SYNC_AD_MODE,
                          SYNC_AD_SUBMODE_1, SYNC_AD_SUBMODE_2, SYNC_AD_POROG})
                Dim(c, 1);
            break;
        case 1:
            Dim(SYNC_TTL_MASK, 0);
            Dim(SYNC_TTL_MODE, 0);
            for (int c : {SYNC_AD_CHANNEL, SYNC_AD_GAIN, SYNC_AD_MODE, SYNC_AD_SUBMODE_1,
                          SYNC_AD_SUBMODE_2, SYNC_AD_POROG})
                Dim(c, 1);
            break;
        case 2:
            Dim(SYNC_TTL_MASK, 1);
            Dim(SYNC_TTL_MODE, 1);
            Dim(SYNC_AD_CHANNEL, 0);
            Dim(SYNC_AD_GAIN, 0);
            Dim(SYNC_AD_MODE, 0);
            // Exactly one submode stays editable: with SynchroAdMode 0 the first is enabled and
            // the second dimmed, with 1 the reverse.
            Dim(SYNC_AD_SUBMODE_1, SynchroAdMode);
            Dim(SYNC_AD_SUBMODE_2, !SynchroAdMode);
            Dim(SYNC_AD_POROG, 0);
            break;
        default:
            break;
    }
}

// A person enters a threshold only within the full scale of the range it is compared
// on; a stored one beyond it stays as it is until edited (the run clips it and says so).
void LimitThreshold() {
    // The gain is used as an index into GainArray, so a value outside 0 to 3 leaves the limits as
    // they were.
    if (SynchroAdGain < 0 || SynchroAdGain > 3) return;
    const double fullScale = GainArray[SynchroAdGain];
    SetCtrlAttribute(SynchroPanelHandle, SYNC_AD_POROG, ATTR_MIN_VALUE, -fullScale);
    SetCtrlAttribute(SynchroPanelHandle, SYNC_AD_POROG, ATTR_MAX_VALUE, fullScale);
}

}  // namespace

void SynchroPanel() {
    SynchroPanelHandle = LoadPanel(0, panel_file, SYNC_PANEL);
    if (SynchroPanelHandle < 0) {
        ShowStatus("Панель синхронизации не открыта: файл test.uir не найден или повреждён");
        return;
    }
    const int p = SynchroPanelHandle;
    // Every control read by UpdateSynchroCtrl must be filled here first; one left out would
    // overwrite its variable with the panel file's default.
    SetCtrlVal(p, SYNC_MODE, SynchroMode);
    SetCtrlVal(p, SYNC_TTL_MASK, SynchroTtlMask);
    SetCtrlVal(p, SYNC_TTL_MODE, SynchroTtlMode);
    SetCtrlVal(p, SYNC_AD_CHANNEL, SynchroAdChannel);
    SetCtrlVal(p, SYNC_AD_GAIN, SynchroAdGain);
    SetCtrlVal(p, SYNC_AD_MODE, SynchroAdMode);
    SetCtrlVal(p, SYNC_AD_SUBMODE_1, SynchroAdSubMode1);
    SetCtrlVal(p, SYNC_AD_SUBMODE_2, SynchroAdSubMode2);
    SetCtrlVal(p, SYNC_AD_POROG, SynchroAdPorog);
    // Reads back what was just set, so dimming and limits already fit the mode before the popup
    // shows.
    UpdateSynchroCtrl();
    InstallPopup(p);
}

void UpdateSynchroCtrl() {
    const int p = SynchroPanelHandle;
    GetCtrlVal(p, SYNC_MODE, &SynchroMode);
    GetCtrlVal(p, SYNC_TTL_MASK, &SynchroTtlMask);
    GetCtrlVal(p, SYNC_TTL_MODE, &SynchroTtlMode);
    GetCtrlVal(p, SYNC_AD_CHANNEL, &SynchroAdChannel);
    GetCtrlVal(p, SYNC_AD_GAIN, &SynchroAdGain);
    GetCtrlVal(p, SYNC_AD_MODE, &SynchroAdMode);
    GetCtrlVal(p, SYNC_AD_SUBMODE_1, &SynchroAdSubMode1);
    GetCtrlVal(p, SYNC_AD_SUBMODE_2, &SynchroAdSubMode2);
    GetCtrlVal(p, SYNC_AD_POROG, &SynchroAdPorog);
    // Both calls work from the variables, not the controls, so they must follow the reads: the
    // dimming depends on the fresh modes, the limits on the fresh gain.
    ApplyDimming();
    LimitThreshold();
}

int SYNCHRO_F(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) SynchroPanel();
    return 0;
}

int UPDATE_S_F(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) UpdateSynchroCtrl();
    return 0;
}

int DONE_S_F(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) {
        UpdateSynchroCtrl();
        RemovePopup(0);
    }
    return 0;
}
