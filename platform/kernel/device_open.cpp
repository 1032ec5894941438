/*
 * Opens a device by name: the name after the device prefix is checked and turned into a socket
 * path, a Unix socket is connected there, and a Device wrapping it is entered as a handle. Each
 * failing step sets a Win32 error and yields INVALID_HANDLE_VALUE. Ownership of the descriptor
 * passes from Connect to the Device, which closes it when destroyed.
 */
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "devlink/device_dir.h"
#include "devlink/peer_cred.h"
#include "platform/kernel/device.h"

namespace qarn::kernel {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";

// Bounds both a connect to a listener that never accepts and a send to a peer that
// stopped reading; either is a dead module, not one that is merely slow.
constexpr timeval kSocketTimeout{3, 0};

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

DWORD ConnectError(int error) {
    switch (error) {
        // No socket at the path, or a socket file with no listener behind it, both read as an
        // absent device.
        case ENOENT:
        case ENOTDIR:
        case ECONNREFUSED:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        // A Unix-socket connect that runs out its send timeout on a full backlog reports EAGAIN,
        // so it counts as a timeout too.
        case EAGAIN:
        case ETIMEDOUT:
            return ERROR_SEM_TIMEOUT;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// A connected socket to the device object, or -1 with the error in *error.
int Connect(const std::string &path, DWORD *error) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return -1;
    }
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSocketTimeout, sizeof kSocketTimeout);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must fit in sun_path; the caller has already turned away
    // an empty path.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int result;
    // A signal may interrupt the wait, which is no failure of the device, so the connect is
    // repeated.
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        *error = ConnectError(errno);
        ::close(fd);
        return -1;
    }
    // The peer is known only once connected, so its user is checked here, before any request is
    // sent.
    if (!qarn::devlink::PeerIsSameUser(fd, nullptr)) {
        *error = ERROR_ACCESS_DENIED;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace
}  // namespace qarn::kernel

// Only the name matters: access, sharing, creation and flag arguments are ignored.
HANDLE CreateFileA(LPCSTR fileName, DWORD, DWORD, LPVOID, DWORD, DWORD, HANDLE) {
    using namespace qarn::kernel;
    if (fileName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const std::string_view path(fileName);
    if (!path.starts_with(kDevicePrefix)) return Fail(ERROR_FILE_NOT_FOUND);
    const std::string name(path.substr(kDevicePrefix.size()));
    if (!qarn::devlink::ValidDeviceName(name)) return Fail(ERROR_FILE_NOT_FOUND);

    const std::string dir = qarn::devlink::DeviceDirectory();
    if (!qarn::devlink::EnsureDeviceDirectory(dir, nullptr)) return Fail(ERROR_ACCESS_DENIED);
    const std::string socketPath = qarn::devlink::SocketPath(dir, name);
    if (socketPath.empty()) return Fail(ERROR_BAD_PATHNAME);

    DWORD error = ERROR_SUCCESS;
    const int fd = Connect(socketPath, &error);
    if (fd < 0) return Fail(error);
    auto device = std::make_shared<Device>(fd);
    // The reader runs before the handle exists, so no request can be submitted without a thread to
    // receive its completion.
    device->Start();
    HANDLE handle = InsertObject(device);
    if (handle == nullptr) {
        // Close stops and joins the reader, which uses the device through a bare pointer; the
        // descriptor itself is closed when the last reference goes.
        device->Close();
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    return handle;
}
