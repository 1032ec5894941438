#include "app/program_paths.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "formats/config_folder.h"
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

}  // namespace

std::string InstalledDataDir(const std::string &programDir) {
    if (!IsAbsolute(programDir.c_str())) return "";
    const std::filesystem::path data =
        std::filesystem::path(programDir + kDataFromProgram).lexically_normal();
    std::error_code error;
    if (!std::filesystem::is_regular_file(data / "test.uir", error)) return "";
    return data.string();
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
    const std::string configDir = UserConfigFolder();
    if (configDir.empty()) {
        cfg_file[0] = '\0';
        return 0;
    }
    MakeFolders(configDir);  // a failure shows at the first save, which says why
    ClearIfCut(cfg_file,
               std::snprintf(cfg_file, sizeof cfg_file, "%sqarntest.cfg", configDir.c_str()));
    return 0;
}
