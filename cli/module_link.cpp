/*
 * Tries slots in ascending order through one wrapper instance, which the destructor releases.
 * Slots that fail with access denied are collected on the way, so that NoModuleText can tell a
 * module held by another user from an empty slot. Reason words the calling thread's last error, so
 * it has to run before another system call replaces that number.
 */
#include "cli/module_link.h"

#include "devlink/device_dir.h"

namespace qarn::cli {

OpenModule::~OpenModule() {
    // Also covers a failed Open: the instance stays in module_ when no slot answers.
    if (module_ != nullptr) WQarnReleaseOrvDevice(module_);
}

bool OpenModule::Open(int slot, std::string &error) {
    module_ = WQarnCreateInstance();
    if (module_ == nullptr) {
        error = "cannot create a module interface";
        return false;
    }
    const int first = slot < 0 ? 0 : slot;
    // A negative slot scans the whole range; slot 5 gives first = last = 5, a single try.
    const int last = slot < 0 ? kSlotCount - 1 : slot;
    std::vector<int> refused;
    for (int s = first; s <= last; ++s) {
        if (WQarnOpenOrvDevice(module_, static_cast<WORD>(s))) {
            slot_ = s;
            return true;
        }
        // Read straight after the failed open, while the error is still its own. Other errors
        // count as no module here.
        if (GetLastError() == ERROR_ACCESS_DENIED) refused.push_back(s);
    }
    error = NoModuleText(slot, refused);
    return false;
}

std::string NoModuleText(int slot, const std::vector<int> &refused) {
    std::string why;
    // Checked first, because a refused directory explains the failure of every slot at once.
    if (!qarn::devlink::EnsureDeviceDirectory(qarn::devlink::DeviceDirectory(), &why))
        return "no module can be reached: the device directory " + why;
    const std::string none = slot < 0 ? "no module found on slots 0 to 127"
                                      : "no module on slot " + std::to_string(slot);
    if (refused.empty()) return none;
    std::string slots;
    for (int s : refused) slots += (slots.empty() ? "" : ", ") + std::to_string(s);
    // With slot -1 and refused slots 3 and 7 the text ends in "(slots 3, 7: the device object
    // belongs to another user)".
    return none + " (" + (refused.size() == 1 ? "slot " : "slots ") + slots +
           ": the device object belongs to another user)";
}

std::string Reason() {
    switch (GetLastError()) {
        case ERROR_SEM_TIMEOUT: return "the module did not answer in time";
        case ERROR_DEVICE_NOT_CONNECTED: return "the module is no longer connected";
        case ERROR_GEN_FAILURE: return "the module refused or answered incompletely";
        case ERROR_NOT_SUPPORTED: return "the module does not know this command";
        case ERROR_INVALID_PARAMETER: return "the module refused the values";
        case ERROR_OPERATION_ABORTED: return "the request was cancelled";
        case ERROR_DATA_OVERRUN: return "the module lost samples";
        case ERROR_INVALID_DATA: return "the module reported rates its converter cannot have";
        case ERROR_INVALID_HANDLE: return "no module is open";
        case ERROR_FILE_NOT_FOUND: return "the module's device object is gone";
        case ERROR_ACCESS_DENIED: return "the device object belongs to another user";
        default: return "error " + std::to_string(GetLastError());
    }
}

}  // namespace qarn::cli
