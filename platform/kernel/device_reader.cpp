// The I/O thread of a device handle: takes completions off the link and hands them to
// the requests still waiting for them.
#include <cerrno>
#include <cstring>
#include <new>

#include <sys/socket.h>

#include "platform/kernel/device.h"

namespace qarn::kernel {
namespace {

// Room for a few streamed blocks, so that one receive usually takes whatever the peer
// has sent: fewer system calls, and fewer turns at the socket's lock with the sender.
constexpr std::size_t kInboxSize = 128 * 1024;

}  // namespace

void Device::ReadCompletions() {
    for (;;) {
        if (!Buffered(qarn::devlink::kHeaderSize)) break;
        qarn::devlink::Header header;
        if (!qarn::devlink::DecodeHeader(inbox_.get() + begin_, header, nullptr) ||
            header.type != static_cast<std::uint16_t>(qarn::devlink::MessageType::Completion))
            break;
        const std::size_t size = qarn::devlink::kHeaderSize + header.length;
        if (!Buffered(size)) break;
        if (!Deliver(header, inbox_.get() + begin_ + qarn::devlink::kHeaderSize)) break;
        begin_ += size;
    }
    Vanish();
}

bool Device::Buffered(std::size_t size) {
    if (end_ - begin_ >= size) return true;
    if (begin_ == end_) begin_ = end_ = 0;
    if (begin_ + size > inboxSize_) {
        // Moves the partial message to the front, into a larger inbox if it needs one.
        const std::size_t held = end_ - begin_;
        if (size > inboxSize_) {
            const std::size_t grown = size > kInboxSize ? size : kInboxSize;
            std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[grown]);
            if (!larger) return false;
            if (held > 0) std::memcpy(larger.get(), inbox_.get() + begin_, held);
            inbox_ = std::move(larger);
            inboxSize_ = grown;
        } else if (held > 0) {
            std::memmove(inbox_.get(), inbox_.get() + begin_, held);
        }
        begin_ = 0;
        end_ = held;
    }
    while (end_ - begin_ < size) {
        const ssize_t got = recv(fd_, inbox_.get() + end_, inboxSize_ - end_, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        end_ += static_cast<std::size_t>(got);
    }
    return true;
}

bool Device::Deliver(const qarn::devlink::Header &header, const std::uint8_t *payload) {
    std::lock_guard lock(mutex_);
    Pending *pending = Find(header.id);
    // Cancelled or closed since: the completion is late and goes nowhere.
    if (pending == nullptr) return true;
    if (!qarn::devlink::CompletionFits(header, pending->limit, pending->payload, nullptr))
        return false;
    Finish(*pending, header.a, header.b, payload, header.length);
    *pending = pending_.back();
    pending_.pop_back();
    completed_.notify_all();
    return true;
}

}  // namespace qarn::kernel
