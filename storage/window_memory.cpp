/*
 * Keeps a single in-memory record of window place, last folder and time axis switch, backed by a
 * small text file. Memory loads it on first use, and the other functions read or change that same
 * object. RememberWindow and NoteChosenFile change it and then call Keep, which writes out the
 * whole record. Failures to read or write are silent, and the defaults or the values in memory
 * stay in force.
 */
#include "storage/window_memory.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "display/time_axis.h"
#include "formats/block_export.h"
#include "formats/config_folder.h"
#include "formats/file_read.h"
#include "formats/remembered.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"

namespace {

Remembered gRemembered;
bool gRead = false;

Remembered &Memory() {
    if (gRead) return gRemembered;
    // Set before the attempt, so a missing or unreadable file is tried once and later calls cannot
    // overwrite changes made in memory.
    gRead = true;
    const std::string path = RememberedFile();
    if (path.empty()) return gRemembered;
    int error = 0;
    const int fd = OpenForReading(path.c_str(), &error);
    if (fd < 0) return gRemembered;  // nothing remembered yet
    // At most 4096 bytes are read; anything longer is cut there before parsing.
    std::string text(4096, '\0');
    const long long got = ReadUpTo(fd, text.data(), text.size(), &error);
    CloseFile(fd);
    if (got > 0) {
        text.resize(static_cast<std::size_t>(got));
        gRemembered = ParseRemembered(text);
    }
    return gRemembered;
}

// Best effort: a program that cannot remember still works.
void Keep() {
    const std::string folder = UserConfigFolder();
    if (folder.empty() || !MakeFolders(folder)) return;
    const std::string text = FormatRemembered(Memory());
    int error = 0;
    WriteWholeFile(RememberedFile().c_str(), text.data(), text.size(), &error);
}

bool IsFolder(const std::string &path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string RememberedFile() {
    const std::string folder = UserConfigFolder();
    return folder.empty() ? std::string() : folder + "window.cfg";
}

void RestoreWindow(int panel) {
    const Remembered &r = Memory();
    // With no stored place the panel keeps the position and size it was loaded with.
    if (r.placed) {
        SetPanelAttribute(panel, ATTR_WIDTH, r.width);
        SetPanelAttribute(panel, ATTR_HEIGHT, r.height);
        SetPanelAttribute(panel, ATTR_LEFT, r.left);
        SetPanelAttribute(panel, ATTR_TOP, r.top);
    }
    if (r.maximized != 0) SetPanelAttribute(panel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
    TimeAxisOn = r.time_axis;
    SetCtrlVal(panel, MAIN_TIME_AXIS, TimeAxisOn);
    ShowTimeAxis();
}

void RememberWindow(int panel) {
    Remembered &r = Memory();
    int place[4] = {};
    const int attributes[4] = {ATTR_LEFT, ATTR_TOP, ATTR_WIDTH, ATTR_HEIGHT};
    bool all = true;
    for (int i = 0; i < 4; ++i)
        all = all && GetPanelAttribute(panel, attributes[i], &place[i]) == 0;
    // The place is stored only if all four reads succeed, so a failed one cannot mix old and new
    // numbers; the earlier place then stays.
    if (all) {
        r.placed = true;
        r.left = place[0];
        r.top = place[1];
        r.width = place[2];
        r.height = place[3];
        GetPanelAttribute(panel, ATTR_WINDOW_ZOOM, &r.maximized);
    }
    r.time_axis = TimeAxisOn != 0 ? 1 : 0;
    Keep();
}

std::string StartFolder() {
    const std::string &folder = Memory().folder;
    // Tested at every call, since the folder may have been removed after it was stored.
    if (IsFolder(folder)) return folder;
    char here[MAX_PATHNAME_LEN];
    return ::getcwd(here, sizeof here) != nullptr ? std::string(here) : std::string(".");
}

void NoteChosenFile(const char *path) {
    if (path == nullptr) return;
    const std::string file(path);
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return;
    // "/data/a.csv" gives "/data", while "/a.csv" needs the root spelled out, as the part before
    // its slash is empty. A bare name has returned above.
    const std::string folder = slash == 0 ? std::string("/") : file.substr(0, slash);
    // Choosing again in the same folder costs no file write.
    if (folder == Memory().folder || !IsFolder(folder)) return;
    Memory().folder = folder;
    Keep();
}
