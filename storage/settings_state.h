// The settings file's record bound to the program's own state, in both directions.
#pragma once

#include "formats/settings_format.h"

// The 32 persisted settings as they stand.
SettingsRecord CurrentSettings();
// Puts the record's values into the shared state.
void TakeSettings(const SettingsRecord &record);
