/*
 * Writes a message held in several pieces to a socket, repeating sendmsg until the last byte is
 * taken.
 */
#include "platform/kernel/socket_io.h"

#include <cerrno>
#include <cstdint>

#include <sys/socket.h>

namespace qarn::kernel {

bool SendAll(int fd, iovec *pieces, int count) {
    while (count > 0) {
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = static_cast<std::size_t>(count);
        const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        auto left = static_cast<std::size_t>(sent);
        // With pieces of 16 and 100 bytes and 50 sent, the first is dropped, left becomes 34, and
        // the second shrinks to its last 66 bytes.
        while (count > 0 && left >= pieces->iov_len) {
            left -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<std::uint8_t *>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
    return true;
}

}  // namespace qarn::kernel
