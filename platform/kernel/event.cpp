/*
 * Implements events as a flag guarded by a mutex, with a condition variable to wake the waiters.
 * The exported functions resolve a handle to a shared Event before acting on it, so the object
 * stays alive even if another thread closes the handle meanwhile.
 */
#include "platform/kernel/event.h"
#include "platform/kernel/timed_wait.h"

namespace qarn::kernel {

void Event::Set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_all();
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

DWORD Event::Wait(DWORD milliseconds) {
    std::unique_lock lock(mutex_);
    if (!WaitMilliseconds(changed_, lock, milliseconds, [this] { return signalled_; }))
        return WAIT_TIMEOUT;
    // Cleared under the same lock that saw it set, so two waiters woken by one Set cannot both
    // pass: the second finds false and goes on waiting.
    if (!manualReset_) signalled_ = false;
    return WAIT_OBJECT_0;
}

}  // namespace qarn::kernel

HANDLE CreateEventA(LPVOID, BOOL manualReset, BOOL initialState, LPCSTR) {
    auto event = std::make_shared<qarn::kernel::Event>(manualReset != FALSE, initialState != FALSE);
    HANDLE handle = qarn::kernel::InsertObject(std::move(event));
    if (handle == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

BOOL SetEvent(HANDLE event) {
    auto found = qarn::kernel::Lookup<qarn::kernel::Event>(event);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    found->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    auto found = qarn::kernel::Lookup<qarn::kernel::Event>(event);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    found->Reset();
    return TRUE;
}
