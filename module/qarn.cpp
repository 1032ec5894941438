/*
 * Opens, checks and closes the module through shared globals; InitQarn, ReopenQarn and
 * TestLinkQarn return 0 for success and 1 for failure. QarnInitOk becomes 1 only after a slot has
 * opened and the name has matched.
 */
#include "module/qarn.h"

#include <cstring>

#include "devlink/module_facts.h"
#include "state/shared_state.h"

namespace {

constexpr const char *kExpectedName = "Qarn";

bool NameIsExpected() { return std::strcmp(ModuleName, kExpectedName) == 0; }

}  // namespace

int InitQarn() {
    QarnInitOk = 0;
    // Releases a device left from an earlier call, including one whose initialisation stopped
    // halfway with pModule set.
    CloseQarn();
    pModule = WQarnCreateInstance();
    if (pModule == nullptr) return 1;

    bool opened = false;
    // Slots are tried in ascending order and the first that opens is kept.
    for (WORD slot = 0; slot < qarn::kSlotCount && !opened; ++slot)
        opened = WQarnOpenOrvDevice(pModule, slot) != 0;
    if (!opened) return 1;

    ModuleHandle = WQarnGetModuleHandle(pModule);
    if (ModuleHandle == INVALID_HANDLE_VALUE) return 1;
    if (WQarnGetModuleName(pModule, ModuleName) == 0) return 1;
    if (!NameIsExpected()) return 1;

    QarnInitOk = 1;
    return 0;
}

int CloseQarn() {
    QarnInitOk = 0;
    if (pModule != nullptr) {
        WQarnReleaseOrvDevice(pModule);
        pModule = nullptr;
    }
    return 0;
}

int ReopenQarn() {
    if (QarnInitOk == 1 && TestLinkQarn() == 0) return 0;
    ModuleName[0] = '\0';
    return InitQarn();
}

int TestLinkQarn() {
    if (QarnInitOk == 0) return 1;
    if (WQarnGetModuleName(pModule, ModuleName) == 0 || !NameIsExpected()) {
        // Closing clears QarnInitOk, so later tests fail at once without using the released
        // pModule.
        CloseQarn();
        return 1;
    }
    return 0;
}
