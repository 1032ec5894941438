// What a handle stands for inside the kernel layer, and the one table that maps
// handle values to objects for the whole process.
#pragma once

#include <memory>

#include "platform/kernel/kernel.h"

namespace qarn::kernel {

class KernelObject {
  public:
    virtual ~KernelObject() = default;
    // WaitForSingleObject on this object; objects that cannot be waited on fail.
    virtual DWORD Wait(DWORD milliseconds);
    // Runs once, when the handle is closed. Callers that still hold the object may
    // keep using it until they let go of it.
    virtual void Close() {}
};

// A new handle for the object; nullptr when the table is full.
HANDLE InsertObject(std::shared_ptr<KernelObject> object);
// The object behind a handle, or nullptr.
std::shared_ptr<KernelObject> LookupObject(HANDLE handle);
// Takes the object out of the table; later lookups of the handle fail.
std::shared_ptr<KernelObject> RemoveObject(HANDLE handle);

template <class T>
std::shared_ptr<T> Lookup(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupObject(handle));
}

}  // namespace qarn::kernel
