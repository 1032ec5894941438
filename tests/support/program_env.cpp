#include "tests/support/program_env.h"

#include <cstdlib>

#include "app/callback_table.h"
#include "app/shared_state.h"
#include "app/startup_buffers.h"
#include "display/main_panel_controls.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"

namespace testsupport {

void PrepareProgram() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui_testing::EnableTesting(true);
    RegisterProgramCallbacks();
    AllocateBuffers();
}

std::string PanelFilePath() { return QARN_PANEL_FILE; }

int LoadMainPanel() {
    PrepareProgram();
    ManualPanelHandle = LoadPanel(0, QARN_PANEL_FILE, MAIN_PANEL);
    return ManualPanelHandle;
}

}  // namespace testsupport
