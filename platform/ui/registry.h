// The program's callbacks by the names the panel file gives them.
#pragma once

#include <string>

#include "platform/ui/ui.h"

namespace qarn::ui {

// Null when the name is not registered.
CtrlCallbackPtr FindCallback(const std::string &name);

}  // namespace qarn::ui
