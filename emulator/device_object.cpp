#include "emulator/device_object.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "devlink/device_dir.h"
#include "devlink/device_link.h"
#include "devlink/module_facts.h"

namespace qarn::emu {
namespace {

constexpr int kBacklog = 16;

bool Fail(std::string *why, const std::string &what, int error) {
    if (why != nullptr) *why = what + ": " + std::strerror(error);
    return false;
}

bool AddressOf(const std::string &path, sockaddr_un &address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when something accepts connections on `path`.
bool Answers(const sockaddr_un &address) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool live = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return live;
}

}  // namespace

bool CreateDeviceObject(const std::string &dir, int slot, DeviceObject &object, std::string *why) {
    if (!qarn::devlink::EnsureDeviceDirectory(dir, why)) return false;
    const std::string name = kDeviceObjectPrefix + std::to_string(slot);
    const std::string path = qarn::devlink::SocketPath(dir, name);
    const std::string temporary = dir + "/." + name + "." + std::to_string(getpid());
    sockaddr_un final{}, bound{};
    if (path.empty() || !AddressOf(path, final) || !AddressOf(temporary, bound)) {
        if (why != nullptr) *why = "the device directory path is too long for a socket: " + dir;
        return false;
    }
    if (Answers(final)) {
        if (why != nullptr) *why = "a module already answers on " + path;
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Fail(why, "socket", errno);
    unlink(temporary.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr *>(&bound), sizeof bound) != 0 ||
        listen(fd, kBacklog) != 0) {
        int error = errno;
        close(fd);
        unlink(temporary.c_str());
        return Fail(why, "cannot listen on " + temporary, error);
    }
    struct stat st {};
    if (rename(temporary.c_str(), path.c_str()) != 0 || stat(path.c_str(), &st) != 0) {
        int error = errno;
        close(fd);
        unlink(temporary.c_str());
        return Fail(why, "cannot create " + path, error);
    }
    object.fd = fd;
    object.path = path;
    object.device = st.st_dev;
    object.inode = st.st_ino;
    return true;
}

void RemoveDeviceObject(DeviceObject &object) {
    if (object.fd < 0) return;
    struct stat st {};
    if (stat(object.path.c_str(), &st) == 0 && st.st_dev == object.device &&
        st.st_ino == object.inode)
        unlink(object.path.c_str());
    close(object.fd);
    object.fd = -1;
}

}  // namespace qarn::emu
