#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/kernel_object.h"

namespace qarn::kernel {
namespace {

// Values run up to this bound before they wrap, so a closed handle's value comes back
// only after about a billion others.
constexpr std::uintptr_t kLastValue = 1u << 30;

class HandleTable {
  public:
    HANDLE Insert(std::shared_ptr<KernelObject> object) {
        std::lock_guard lock(mutex_);
        if (objects_.size() >= kLastValue - 1) return nullptr;
        while (objects_.count(next_) != 0) Advance();
        const std::uintptr_t value = next_;
        Advance();
        objects_.emplace(value, std::move(object));
        return reinterpret_cast<HANDLE>(value);
    }

    std::shared_ptr<KernelObject> Lookup(HANDLE handle) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        return it != objects_.end() ? it->second : nullptr;
    }

    std::shared_ptr<KernelObject> Remove(HANDLE handle) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == objects_.end()) return nullptr;
        std::shared_ptr<KernelObject> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

  private:
    void Advance() { next_ = next_ >= kLastValue ? 1 : next_ + 1; }

    // A leaf lock: nothing else is ever locked while it is held.
    std::mutex mutex_;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects_;
    std::uintptr_t next_ = 1;
};

// Never destroyed: handles the program leaves open end with the process, and their
// threads may still run while static destructors do.
HandleTable &Table() {
    static HandleTable *table = new HandleTable;
    return *table;
}

}  // namespace

DWORD KernelObject::Wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE InsertObject(std::shared_ptr<KernelObject> object) {
    return Table().Insert(std::move(object));
}

std::shared_ptr<KernelObject> LookupObject(HANDLE handle) {
    return Table().Lookup(handle);
}

std::shared_ptr<KernelObject> RemoveObject(HANDLE handle) {
    return Table().Remove(handle);
}

}  // namespace qarn::kernel

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    std::shared_ptr<qarn::kernel::KernelObject> found = qarn::kernel::LookupObject(object);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return found->Wait(milliseconds);
}

BOOL CloseHandle(HANDLE object) {
    std::shared_ptr<qarn::kernel::KernelObject> found = qarn::kernel::RemoveObject(object);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    found->Close();
    return TRUE;
}
