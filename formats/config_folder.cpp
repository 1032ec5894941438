/*
 * Works out the user's settings folder from the environment or the password database, and creates
 * it on request. Finding the path creates nothing; MakeFolders is a separate step.
 */
#include "formats/config_folder.h"

#include <cerrno>
#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsAbsolute(const char *path) {
    return path != nullptr && path[0] == '/';
}

// A session without HOME (a service, a bare sudo) still has a home in the password file.
const char *HomeDir() {
    if (const char *home = std::getenv("HOME"); IsAbsolute(home)) return home;
    const passwd *user = getpwuid(getuid());
    return user != nullptr ? user->pw_dir : nullptr;
}

}  // namespace

std::string UserConfigDir(const char *xdgConfigHome, const char *home) {
    std::string base;
    if (IsAbsolute(xdgConfigHome))
        base = xdgConfigHome;
    else if (IsAbsolute(home))
        base = std::string(home) + "/.config";
    else
        return "";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // A base of "/" is dropped, giving /qarn_test/ and not //qarn_test/.
    return (base == "/" ? "" : base) + "/qarn_test/";
}

std::string UserConfigFolder() {
    return UserConfigDir(std::getenv("XDG_CONFIG_HOME"), HomeDir());
}

bool MakeFolders(const std::string &path) {
    // Each slash after the first character ends a prefix to create: /a/b/ gives /a, /a/b and
    // /a/b/. EEXIST passes even for a plain file, so the stat below decides.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
