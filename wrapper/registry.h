// The interfaces handed out and not yet released. A caller's pointer is only a key
// here: it is never followed until the registry has found it live.
#pragma once

#include <memory>

#include "wrapper/module_state.h"

namespace qarn::wrapper {

QarnModuleInterface *AddInterface();
// The live interface behind the key, kept alive for the caller's call; null otherwise.
std::shared_ptr<QarnModuleInterface> FindInterface(const QarnModuleInterface *key);
// Takes the interface out; later look-ups fail. Null when it was not live.
std::shared_ptr<QarnModuleInterface> RemoveInterface(const QarnModuleInterface *key);

}  // namespace qarn::wrapper
