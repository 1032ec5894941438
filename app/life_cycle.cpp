#include "app/life_cycle.h"

#include <cctype>
#include <cstdio>

#include "app/callback_table.h"
#include "app/program_paths.h"
#include "app/startup_buffers.h"
#include "display/draw_ctrl.h"
#include "module/qarn.h"
#include "platform/ui/ui.h"
#include "state/failure_text.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"
#include "storage/settings_file.h"
#include "storage/window_memory.h"

namespace {

// The launcher panel is never loaded.
int TestPanelHandle = 0;

constexpr int kLauncherControl = 56;
constexpr int kLauncherAttribute = 1271;

}  // namespace

int QarnTestMain() {
    RegisterProgramCallbacks();

    if (FindProgramPaths() != 0) {
        MessagePopup("СТАТУС", "Отсутствует файл qarn_test.exe.");
        return 0;
    }

    if (!AllocateBuffers()) return 0;

    GlobalTestPanelHandle = TestPanelHandle;

    InitQarn();
    if (QarnInitOk != 1) MessagePopup("ERROR", "Qarn not found");

    LoadManualPanel();
    return 0;
}

int LoadManualPanel() {
    ManualPanelHandle = LoadPanel(0, panel_file, MAIN_PANEL);
    if (ManualPanelHandle < 0) return -1;
    // Beside the box that said so: what the user can do about it.
    if (QarnInitOk != 1) ShowStatus(kNoModuleText);
    LoadParm();
    DrawCtrl();
    SetCtrlVal(ManualPanelHandle, MAIN_ALL_CHAN_DRAW, AllChanDraw);
    RestoreWindow(ManualPanelHandle);
    DisplayPanel(ManualPanelHandle);
    RunUserInterface();
    return 0;
}

void QuitProgram() {
    // The one thing written on the way out: where the window was, for the next run.
    RememberWindow(ManualPanelHandle);
    CloseQarn();
    QuitUserInterface(0);
}

int Done(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The module must outlive an action that still uses it: the action is asked to stop
    // and quits when it has ended.
    if (AcquisitionBusy != 0) {
        QuitPending = 1;
        StopCommandFlag = 1;
        ShowStatus("Завершение…");
        return 0;
    }
    QuitProgram();
    return 0;
}

int MANUAL_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    SetCtrlAttribute(TestPanelHandle, kLauncherControl, kLauncherAttribute, 0);
    LoadManualPanel();
    return 0;
}
