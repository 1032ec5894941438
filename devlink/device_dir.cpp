/*
 * Works out the one directory that holds the device sockets, makes sure it is private to this
 * user, and builds the path of each socket in it. DeviceDirectory only computes a name and touches
 * nothing on disk. SocketPath does not repeat the checks of EnsureDeviceDirectory, so those have
 * to come first. No state is kept between calls: a changed environment variable changes the next
 * answer.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "devlink/device_dir.h"

namespace qarn::devlink {
namespace {

bool Refuse(std::string *why, const std::string &reason) {
    if (why != nullptr) *why = reason;
    return false;
}

std::string FromEnvironment(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string DeviceDirectory() {
    std::string dir = FromEnvironment("ORVDEV_DIR");
    if (!dir.empty()) return dir;
    dir = FromEnvironment("XDG_RUNTIME_DIR");
    if (!dir.empty()) return dir + "/orvdev";
    return "/tmp/orvdev-" + std::to_string(geteuid());
}

bool EnsureDeviceDirectory(const std::string &given, std::string *why) {
    // A trailing slash would make lstat follow a symbolic link.
    std::string dir = given;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) return Refuse(why, "no device directory");

    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT) return Refuse(why, dir + ": " + std::strerror(errno));
        // EEXIST means another process made the directory since the lstat above; the second lstat
        // then puts it through the same checks. Only the last path component is created, so a
        // missing parent ends in a refusal.
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return Refuse(why, dir + ": cannot create: " + std::strerror(errno));
        if (lstat(dir.c_str(), &st) != 0) return Refuse(why, dir + ": " + std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) return Refuse(why, dir + " is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return Refuse(why, dir + " is not a directory");
    if (st.st_uid != geteuid()) return Refuse(why, dir + " belongs to another user");
    if ((st.st_mode & 077) != 0) return Refuse(why, dir + " is open to group or others");
    return true;
}

bool ValidDeviceName(const std::string &name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string SocketPath(const std::string &dir, const std::string &name) {
    if (dir.empty() || !ValidDeviceName(name)) return {};
    std::string path = dir + "/" + name;
    // The added 1 is the terminating NUL: Linux gives sun_path 108 bytes, so a path of 107
    // characters fits and one of 108 yields an empty string.
    if (path.size() + 1 > sizeof(sockaddr_un::sun_path)) return {};
    return path;
}

}  // namespace qarn::devlink
