// The module a command works on, opened through the wrapper and released at the end.
#pragma once

#include <string>
#include <vector>

#include "devlink/module_facts.h"
#include "wrapper/qarn_wrapper.h"

namespace qarn::cli {


class OpenModule {
public:
    OpenModule() = default;
    ~OpenModule();
    OpenModule(const OpenModule &) = delete;
    OpenModule &operator=(const OpenModule &) = delete;

    // The given slot, or with slot -1 the first slot with a module. False with a message.
    bool Open(int slot, std::string &error);

    QarnModuleInterface *get() const { return module_; }
    int slot() const { return slot_; }

private:
    QarnModuleInterface *module_ = nullptr;
    int slot_ = -1;
};

// The text for a failed wrapper call, from the kernel's error number.
std::string Reason();

// Why no module opened on `slot` (-1: on any slot), when `refused` holds the slots
// whose device object another user's process serves: the device directory in words
// if it is refused, else those slots, else that there is none.
std::string NoModuleText(int slot, const std::vector<int> &refused);

}  // namespace qarn::cli
