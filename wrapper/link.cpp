/*
 * Opens, closes and reopens a module's two connections as a pair. The slot number outlives a
 * vanished link, which lets ReadyLink find the same device again; CloseLink forgets it.
 */
#include <string>

#include "devlink/module_facts.h"
#include "wrapper/module_state.h"

namespace qarn::wrapper {
namespace {

HANDLE OpenConnection(int slot) {
    const std::string path = qarn::kDeviceObjectPath + std::to_string(slot);
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
}

// Resetting the handle makes a second close do nothing.
void CloseConnection(HANDLE &handle) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

// Both connections of the slot, or neither.
bool OpenBoth(QarnModuleInterface &module, int slot) {
    module.command = OpenConnection(slot);
    if (module.command == INVALID_HANDLE_VALUE) return false;
    module.data = OpenConnection(slot);
    if (module.data != INVALID_HANDLE_VALUE) return true;
    // Kept aside because closing the first connection may change the last error.
    const DWORD error = GetLastError();
    CloseConnection(module.command);
    SetLastError(error);
    return false;
}

}  // namespace

bool OpenLink(QarnModuleInterface &module, int slot) {
    // The old link goes first, so a failed open leaves the slot at -1.
    CloseLink(module);
    if (!OpenBoth(module, slot)) return false;
    module.slot = slot;
    return true;
}

void CloseLink(QarnModuleInterface &module) {
    CloseConnection(module.command);
    CloseConnection(module.data);
    module.slot = -1;
    module.vanished = false;
}

// Takes linkLock itself, so a caller already holding it would deadlock.
bool ReadyLink(QarnModuleInterface &module) {
    std::lock_guard link(module.linkLock);
    if (module.released || module.slot < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!module.vanished) return true;
    // One attempt per call: the slot stays, so a later call tries again.
    CloseConnection(module.command);
    // CloseLink would not do here: it clears the slot the next line needs.
    CloseConnection(module.data);
    if (!OpenBoth(module, module.slot)) return false;
    module.vanished = false;
    return true;
}

}  // namespace qarn::wrapper
