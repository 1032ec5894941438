/*
 * Supplies the steps common to saving, loading and exporting: refusing during a run, describing
 * the current block and asking for a path. Callers check for a run both before and after the
 * dialog, since one may start while it is open.
 */
#include "storage/block_files.h"

#include <algorithm>
#include <string>

#include "platform/ui/ui.h"
#include "state/shared_state.h"
#include "storage/window_memory.h"

bool RefusedWhileAcquiring() {
    if (AcquisitionBusy == 0) return false;
    MessagePopup("ОШИБКА", "Идёт сбор данных, повторите позже");
    return true;
}

DataBlockHeader CurrentBlock() {
    // A snapshot by value: it does not follow later changes to the globals, and the samples
    // themselves stay in Data.
    DataBlockHeader h;
    h.on = DataOn;
    h.channels = DataNch;
    h.points = DataNPoints;
    h.rate = DataRate;
    std::copy(DrawChanOn, DrawChanOn + 8, h.channelOn);
    std::copy(DrawGain, DrawGain + 8, h.gain);
    return h;
}

bool AskForFile(const char *title, const char *pattern, const char *typeList, int button,
                int restrictExtension, int allowMakeDirectory, char *path) {
    const std::string start = StartFolder();
    // Leaves an empty string, not stale bytes, if the dialog writes nothing.
    path[0] = '\0';
    // Any directory, cancel allowed. A negative answer (the toolkit refused) counts as no
    // choice.
    const int chosen = FileSelectPopup(start.c_str(), pattern, typeList, title, button, 0,
                                       restrictExtension, 1, allowMakeDirectory, path);
    if (chosen <= 0) return false;
    // Reached only after a real choice, so cancelling keeps the remembered folder.
    NoteChosenFile(path);
    return true;
}
