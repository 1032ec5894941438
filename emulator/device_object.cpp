#include "emulator/device_object.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "devlink/device_dir.h"
#include "devlink/device_link.h"
#include "devlink/module_facts.h"
#include "devlink/refusal.h"

namespace qarn::emu {
namespace {

constexpr int kBacklog = 16;
// A claim meets a vanished lock file only while its holder is leaving: a few tries do.
constexpr int kClaimAttempts = 16;

bool Fail(std::string *why, const std::string &what, int error) {
    if (why != nullptr) *why = what + ": " + std::strerror(error);
    return false;
}

using devlink::Refuse;

bool AddressOf(const std::string &path, sockaddr_un &address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The pid the holder wrote into the lock file, for the message ("" when unreadable).
std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return "";
    std::string pid(text, static_cast<std::size_t>(n));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\0')) pid.pop_back();
    return pid.find_first_not_of("0123456789") == std::string::npos ? pid : "";
}

void WriteHolder(int fd) {
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Only the message of a refused emulator reads it.
    }
}

// The holder removes the lock file as it leaves; a file opened just before that is one
// nobody else will lock, so the claim counts only on the file the name still gives.
bool ClaimSlot(const std::string &lockPath, const std::string &socketPath, int &lockFd,
               std::string *why) {
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return Fail(why, "cannot open " + lockPath, errno);
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const std::string holder = HolderOf(fd);
            close(fd);
            if (error != EWOULDBLOCK) return Fail(why, "cannot lock " + lockPath, error);
            return Refuse(why, "a module already answers on " + socketPath + ": " +
                                   (holder.empty() ? "another emulator" : "emulator " + holder) +
                                   " holds " + lockPath);
        }
        struct stat opened {
        }, named{};
        if (fstat(fd, &opened) == 0 && lstat(lockPath.c_str(), &named) == 0 &&
            SameFile(opened, named)) {
            if (!S_ISREG(opened.st_mode)) {
                close(fd);
                return Refuse(why, lockPath + " is not a regular file");
            }
            WriteHolder(fd);
            lockFd = fd;
            return true;
        }
        close(fd);
    }
    return Refuse(why, "cannot claim " + lockPath + ": it keeps vanishing");
}

enum class Listener { None, Accepting, Full };

// Whether something listens on the name. A non-blocking connect never waits: a listener
// whose queue is full (say, a stopped process) answers EAGAIN at once, where a blocking
// one would wait until it accepts, deaf to the stop signals blocked by then.
Listener ProbeListener(const sockaddr_un &address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Listener::None;
    const int rc = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const int error = errno;
    close(fd);
    if (rc == 0) return Listener::Accepting;
    return error == EAGAIN || error == EINPROGRESS ? Listener::Full : Listener::None;
}

void ReleaseSlot(DeviceObject &object) {
    if (object.lockFd < 0) return;
    // Removed while still locked, and only if the name is still this file.
    struct stat held {
    }, named{};
    if (fstat(object.lockFd, &held) == 0 && lstat(object.lockPath.c_str(), &named) == 0 &&
        SameFile(held, named))
        unlink(object.lockPath.c_str());
    close(object.lockFd);
    object.lockFd = -1;
}

}  // namespace

std::string SlotLockPath(const std::string &dir, int slot) {
    return dir + "/." + kDeviceObjectPrefix + std::to_string(slot) + ".lock";
}

bool CreateDeviceObject(const std::string &dir, int slot, DeviceObject &object, std::string *why) {
    if (!qarn::devlink::EnsureDeviceDirectory(dir, why)) return false;
    const std::string name = kDeviceObjectPrefix + std::to_string(slot);
    const std::string path = qarn::devlink::SocketPath(dir, name);
    const std::string temporary = dir + "/." + name + "." + std::to_string(getpid());
    sockaddr_un final{}, bound{};
    if (path.empty() || !AddressOf(path, final) || !AddressOf(temporary, bound))
        return Refuse(why, "the device directory path is too long for a socket: " + dir);

    // Under the slot's lock, checking the name and renaming onto it are one step.
    object.lockPath = SlotLockPath(dir, slot);
    if (!ClaimSlot(object.lockPath, path, object.lockFd, why)) return false;
    switch (ProbeListener(final)) {
        case Listener::Accepting:
            ReleaseSlot(object);
            return Refuse(why, "a module already answers on " + path);
        case Listener::Full:
            ReleaseSlot(object);
            return Refuse(why, "a module already answers on " + path +
                                   ", but accepts nobody (its queue is full)");
        case Listener::None:
            break;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        const int error = errno;
        ReleaseSlot(object);
        return Fail(why, "socket", error);
    }
    unlink(temporary.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr *>(&bound), sizeof bound) != 0 ||
        listen(fd, kBacklog) != 0) {
        int error = errno;
        close(fd);
        unlink(temporary.c_str());
        ReleaseSlot(object);
        return Fail(why, "cannot listen on " + temporary, error);
    }
    struct stat st {};
    if (rename(temporary.c_str(), path.c_str()) != 0 || stat(path.c_str(), &st) != 0) {
        int error = errno;
        close(fd);
        unlink(temporary.c_str());
        ReleaseSlot(object);
        return Fail(why, "cannot create " + path, error);
    }
    object.fd = fd;
    object.path = path;
    object.device = st.st_dev;
    object.inode = st.st_ino;
    return true;
}

void RemoveDeviceObject(DeviceObject &object) {
    if (object.fd >= 0) {
        struct stat st {};
        if (stat(object.path.c_str(), &st) == 0 && st.st_dev == object.device &&
            st.st_ino == object.inode)
            unlink(object.path.c_str());
        close(object.fd);
        object.fd = -1;
    }
    ReleaseSlot(object);
}

}  // namespace qarn::emu
