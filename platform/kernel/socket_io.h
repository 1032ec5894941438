// Whole-message writes on a stream socket.
#pragma once

#include <cstddef>

#include <sys/uio.h>

namespace qarn::kernel {

// Sends every byte of the pieces (modified as they go out); false when the peer is gone
// or the send timed out, in which case part of the message may have been sent.
bool SendAll(int fd, iovec *pieces, int count);

}  // namespace qarn::kernel
