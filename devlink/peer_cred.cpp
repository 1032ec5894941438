/*
 * Asks the kernel who is at the other end of a connected socket and compares that user with this
 * process's effective one; a failed lookup counts as a refusal.
 */
#include "devlink/peer_cred.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace qarn::devlink {

bool PeerIsSameUser(int fd, std::string *why) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) {
        if (why != nullptr) *why = std::string("no peer credentials: ") + std::strerror(errno);
        return false;
    }
    if (cred.uid != geteuid()) {
        if (why != nullptr) *why = "peer runs as user " + std::to_string(cred.uid);
        return false;
    }
    return true;
}

}  // namespace qarn::devlink
