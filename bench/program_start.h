// The program as the benchmarks drive it: offscreen, its callbacks and buffers, the main
// panel shown and the module opened, as main does before its event loop.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/callback_table.h"
#include "app/startup_buffers.h"
#include "module/qarn.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace bench {

// The emulator's arguments that put the counter on the first `channels` inputs.
inline std::vector<std::string> CounterSignals(int channels) {
    std::vector<std::string> args;
    for (int c = 0; c < channels; ++c) {
        args.push_back("--signal");
        args.push_back(std::to_string(c) + ":counter");
    }
    return args;
}

// False, having said why, when the panel or the module is not there.
inline bool StartTheProgram() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qarn::ui::testing::EnableTesting(true);
    RegisterProgramCallbacks();
    if (!AllocateBuffers()) return false;
    ManualPanelHandle = LoadPanel(0, QARN_PANEL_FILE, MAIN_PANEL);
    if (ManualPanelHandle <= 0 || InitQarn() != 0) {
        std::fprintf(stderr, "no panel or no module\n");
        return false;
    }
    DisplayPanel(ManualPanelHandle);
    return true;
}

}  // namespace bench
