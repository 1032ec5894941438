#include "app/program_paths.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui/ui.h"
#include "state/shared_state.h"

namespace {

// From the program folder to the data folder of the same installation (set by the build
// from the install directories, so that a prefix chosen at install time still holds).
constexpr const char *kDataFromProgram = QARN_DATA_FROM_PROGRAM;

// A cut-off path would name another file: then there is none at all.
template <std::size_t N>
void ClearIfCut(char (&out)[N], int length) {
    if (length < 0 || static_cast<std::size_t>(length) >= N) out[0] = '\0';
}

bool IsAbsolute(const char *path) {
    return path != nullptr && path[0] == '/';
}

const char *HomeDir() {
    if (const char *home = std::getenv("HOME"); IsAbsolute(home)) return home;
    const passwd *user = getpwuid(getuid());
    return user != nullptr ? user->pw_dir : nullptr;
}

// Private to the user, as the base-directory rules ask of folders they make. A failure
// shows later, when a save cannot create its file and says why.
void MakeFolders(const std::string &dir) {
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

}  // namespace

std::string InstalledDataDir(const std::string &programDir) {
    if (!IsAbsolute(programDir.c_str())) return "";
    const std::filesystem::path data =
        std::filesystem::path(programDir + kDataFromProgram).lexically_normal();
    std::error_code error;
    if (!std::filesystem::is_regular_file(data / "test.uir", error)) return "";
    return data.string();
}

std::string UserConfigDir(const char *xdgConfigHome, const char *home) {
    std::string base;
    if (IsAbsolute(xdgConfigHome))
        base = xdgConfigHome;
    else if (IsAbsolute(home))
        base = std::string(home) + "/.config";
    else
        return "";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return (base == "/" ? "" : base) + "/qarn_test/";
}

int FindProgramPaths() {
    if (GetFullPathFromProject("qarn_test.exe", cstr) != 0) return 1;
    SplitPath(cstr, drive_name, dir_name, file_name);
    SetDrive(std::toupper(static_cast<unsigned char>(drive_name[0])) - 'A');

    const std::string dataDir = InstalledDataDir(dir_name);
    if (dataDir.empty()) {
        SetDir(dir_name);
        ClearIfCut(cfg_file, std::snprintf(cfg_file, sizeof cfg_file, "%s%sqarntest.cfg",
                                           drive_name, dir_name));
        return 0;
    }
    ClearIfCut(panel_file,
               std::snprintf(panel_file, sizeof panel_file, "%stest.uir", dataDir.c_str()));
    const std::string configDir = UserConfigDir(std::getenv("XDG_CONFIG_HOME"), HomeDir());
    if (configDir.empty()) {
        cfg_file[0] = '\0';
        return 0;
    }
    MakeFolders(configDir);
    ClearIfCut(cfg_file,
               std::snprintf(cfg_file, sizeof cfg_file, "%sqarntest.cfg", configDir.c_str()));
    return 0;
}
