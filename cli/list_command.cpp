/*
 * Tries one slot or each in turn through a single module interface and prints a line for every
 * slot that opens. It succeeds when at least one name could be read.
 */
#include <cstdio>
#include <vector>

#include "cli/commands.h"
#include "cli/escape.h"
#include "cli/module_link.h"

namespace qarn::cli {

int ListCommand(const Arguments &args) {
    std::string error;
    int only = -1;
    if (!CheckShape(args, {"--slot"}, 0, error) || !SlotOption(args, only, error))
        return Complain(kExitUsage, error);

    QarnModuleInterface *module = WQarnCreateInstance();
    if (module == nullptr) return Complain(kExitFailed, "cannot create a module interface");
    int opened = 0;
    int named = 0;
    std::vector<int> refused;
    // Without --slot, `only` is -1 and the loop covers 0 to kSlotCount - 1; with --slot 3 both
    // ends are 3.
    for (int slot = only < 0 ? 0 : only; slot <= (only < 0 ? kSlotCount - 1 : only); ++slot) {
        if (!WQarnOpenOrvDevice(module, static_cast<WORD>(slot))) {
            // The error is read straight after the failed open, before another call can replace
            // it. Refused slots are kept for the message when nothing opens.
            if (GetLastError() == ERROR_ACCESS_DENIED) refused.push_back(slot);
            continue;
        }
        ++opened;
        char name[32] = {};
        if (WQarnGetModuleName(module, name)) {
            ++named;
            std::printf("slot %d: %s\n", slot, Escaped(name).c_str());
        } else {
            std::printf("slot %d: no name (%s)\n", slot, Reason().c_str());
        }
    }
    // Released before the exit code is chosen, so that none of the returns below has to do it.
    WQarnReleaseOrvDevice(module);
    if (opened == 0) return Complain(kExitFailed, NoModuleText(only, refused));
    if (named == 0) return Complain(kExitFailed, "no module gave its name");
    return kExitOk;
}

}  // namespace qarn::cli
