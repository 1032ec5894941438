// What the file actions of the main panel share: the current block, the rule that a run
// owns Data, and the file dialog that starts where the last file was chosen.
#pragma once

#include "formats/data_format.h"

// While a run holds Data, a save must not read it and a load must not write it: true
// (after the box that says so) when one is under way.
bool RefusedWhileAcquiring();
DataBlockHeader CurrentBlock();
// The file dialog, starting in the folder of the last chosen file; the chosen file's
// folder is remembered. False when nothing was chosen.
bool AskForFile(const char *title, const char *pattern, const char *typeList, int button,
                int restrictExtension, int allowMakeDirectory, char *path);
