#include "platform/ui/registry.h"

#include <map>
#include <mutex>

namespace qarn::ui {
namespace {

// The program may register its callbacks before the user-interface thread is settled.
std::mutex gMutex;
std::map<std::string, CtrlCallbackPtr> gCallbacks;

}  // namespace

CtrlCallbackPtr FindCallback(const std::string &name) {
    std::lock_guard lock(gMutex);
    auto it = gCallbacks.find(name);
    return it == gCallbacks.end() ? nullptr : it->second;
}

}  // namespace qarn::ui

// A null function takes the name out of the registry.
void RegisterCallback(const char *name, CtrlCallbackPtr function) {
    if (name == nullptr) return;
    std::lock_guard lock(qarn::ui::gMutex);
    if (function == nullptr)
        qarn::ui::gCallbacks.erase(name);
    else
        qarn::ui::gCallbacks[name] = function;
}
