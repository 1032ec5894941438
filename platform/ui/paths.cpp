// The program's path utilities and Delay. They touch no widgets, but keep to the
// user-interface thread like every other entry point.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/ui/panel_table.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kFailed = -1;

std::string WithoutExe(std::string name) {
    // The match is case-sensitive: "demo.exe" gives "demo", "demo.EXE" stays whole.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

bool Fits(const std::string &text, std::size_t capacity) {
    // One more byte for the terminating zero: 9 characters need a capacity of 10.
    return text.size() + 1 <= capacity;
}

void Put(char *out, const std::string &text) {
    // A null `out` means the caller does not want this part. Nothing is measured here, so lengths
    // are checked with Fits beforehand.
    if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
}

}  // namespace

// Succeeds only when asked for the running executable itself, with or without ".exe" on either
// name, and then gives that executable's full path.
int GetFullPathFromProject(const char *fileName, char *fullPath) {
    if (int rc = qarn::ui::CheckThread(); rc != UIE_NO_ERROR) return rc;
    if (fileName == nullptr || fullPath == nullptr) return kFailed;
    fullPath[0] = '\0';
    std::string exe(MAX_FULL_PATH_LEN, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
    // counts as failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) return kFailed;
    exe.resize(static_cast<std::size_t>(n));
    const std::string base = exe.substr(exe.rfind('/') + 1);
    if (WithoutExe(base) != WithoutExe(fileName)) return kFailed;
    Put(fullPath, exe);
    return 0;
}

int SplitPath(const char *path, char *drive, char *directory, char *fileName) {
    if (int rc = qarn::ui::CheckThread(); rc != UIE_NO_ERROR) return rc;
    // Cleared first, so that a failure below leaves empty strings.
    Put(drive, "");
    Put(directory, "");
    Put(fileName, "");
    if (path == nullptr) return kFailed;
    const std::string whole(path);
    const std::size_t slash = whole.rfind('/');
    // The directory keeps its slash: "/data/run/log.txt" splits into "/data/run/" and "log.txt".
    const std::string dir = slash == std::string::npos ? "" : whole.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? whole : whole.substr(slash + 1);
    // Both parts are checked before either is written, so no half result is given.
    if (!Fits(dir, MAX_DIRNAME_LEN) || !Fits(file, MAX_FILENAME_LEN)) return kFailed;
    Put(directory, dir);
    Put(fileName, file);
    return 0;
}

int SetDrive(int) {
    if (int rc = qarn::ui::CheckThread(); rc != UIE_NO_ERROR) return rc;
    return 0;
}

int SetDir(const char *directory) {
    if (int rc = qarn::ui::CheckThread(); rc != UIE_NO_ERROR) return rc;
    // chdir changes the directory for the whole process, so relative paths on every thread follow
    // it.
    if (directory == nullptr || chdir(directory) != 0) return kFailed;
    return 0;
}

// Sleeps on whatever thread calls it; a delay that is not a number, or not positive, is none.
void Delay(double seconds) {
    if (!(seconds > 0.0)) return;
    // The cap, about 11.5 days, keeps huge or infinite values from overflowing the clock's integer
    // ticks.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 1.0e6)));
}
