// The program's callbacks by the names the panel file binds them with.
#pragma once

void RegisterProgramCallbacks();
