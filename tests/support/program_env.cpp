/*
 * Runs the program's start-up steps for tests, loads its main panel and reads controls back.
 * Loading prepares the program first, so a test needs no separate call, and repeated preparation
 * returns at once. The readers start from -1 or an empty text, which is what a test sees when the
 * toolkit writes nothing.
 */
#include "tests/support/program_env.h"

#include <cstdlib>
#include <filesystem>

#include "app/callback_table.h"
#include "app/startup_buffers.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace testsupport {

void PrepareProgram() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    // The final 0 keeps a platform that the environment already names.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // What the program remembers goes to a folder of this run, never the user's own.
    static char config[] = "/tmp/qarn_test_config_XXXXXX";
    // mkdtemp fills in the name in place, and the exit handler still needs it later, hence a
    // static writable array.
    if (mkdtemp(config) != nullptr) {
        setenv("XDG_CONFIG_HOME", config, 1);
        std::atexit([] { std::filesystem::remove_all(config); });
    }
    qarn::ui::testing::EnableTesting(true);
    RegisterProgramCallbacks();
    AllocateBuffers();
}

std::string PanelFilePath() { return QARN_PANEL_FILE; }

int LoadMainPanel() {
    PrepareProgram();
    ManualPanelHandle = LoadPanel(0, QARN_PANEL_FILE, MAIN_PANEL);
    return ManualPanelHandle;
}

int IntOf(int panel, int control) {
    int value = -1;
    GetCtrlVal(panel, control, &value);
    return value;
}

double DoubleOf(int panel, int control) {
    double value = -1.0;
    GetCtrlVal(panel, control, &value);
    return value;
}

int AttributeOf(int panel, int control, int attribute) {
    int value = -1;
    GetCtrlAttribute(panel, control, attribute, &value);
    return value;
}

std::string TextOf(int panel, int control) {
    char text[1024] = "";
    GetCtrlVal(panel, control, text, sizeof text);
    return text;
}

}  // namespace testsupport
