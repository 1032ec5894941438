// Gives the controls of a freshly loaded panel their look and their commit signals.
#pragma once

#include "platform/ui/panel_table.h"

namespace qarn::ui {

void SetUpControl(int panel, Control &control);

}  // namespace qarn::ui
