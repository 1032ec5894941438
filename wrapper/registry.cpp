/*
 * Keeps one shared owner for each live interface in a map under a single lock. Adding stores that
 * owner, finding copies it and removing moves it out, so an interface lasts until its last holder
 * lets go, even after removal.
 */
#include "wrapper/registry.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

namespace qarn::wrapper {
namespace {

std::mutex registryLock;

// Keyed by address value so that a stale pointer is compared, never dereferenced.
std::unordered_map<std::uintptr_t, std::shared_ptr<QarnModuleInterface>> &Live() {
    // Never deleted, so calls made during program exit still find a usable map.
    static auto *live = new std::unordered_map<std::uintptr_t, std::shared_ptr<QarnModuleInterface>>;
    return *live;
}

std::uintptr_t Key(const QarnModuleInterface *module) {
    return reinterpret_cast<std::uintptr_t>(module);
}

}  // namespace

QarnModuleInterface *AddInterface() {
    try {
        auto module = std::make_shared<QarnModuleInterface>();
        std::lock_guard lock(registryLock);
        Live().emplace(Key(module.get()), module);
        return module.get();
    } catch (const std::bad_alloc &) {
        return nullptr;  // no exception may cross the C interface
    }
}

std::shared_ptr<QarnModuleInterface> FindInterface(const QarnModuleInterface *key) {
    if (key == nullptr) return nullptr;
    std::lock_guard lock(registryLock);
    auto it = Live().find(Key(key));
    // The owner is copied while the lock is held, so a removal on another thread cannot destroy
    // the interface first.
    return it == Live().end() ? nullptr : it->second;
}

std::shared_ptr<QarnModuleInterface> RemoveInterface(const QarnModuleInterface *key) {
    if (key == nullptr) return nullptr;
    std::lock_guard lock(registryLock);
    auto it = Live().find(Key(key));
    if (it == Live().end()) return nullptr;
    // Moved out before the erase, so erasing does not run the interface's destructor under the
    // lock.
    auto module = std::move(it->second);
    Live().erase(it);
    return module;
}

}  // namespace qarn::wrapper
