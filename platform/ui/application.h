// The one QApplication of the process, made on the first toolkit call.
#pragma once

namespace qarn::ui {

void EnsureApplication();
bool OnApplicationThread();

}  // namespace qarn::ui
