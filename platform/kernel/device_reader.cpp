// The I/O thread of a device handle: takes completions off the link and hands them to
// the requests still waiting for them.
#include <new>

#include "platform/kernel/device.h"
#include "platform/kernel/socket_io.h"

namespace kernel {

void Device::ReadCompletions() {
    for (;;) {
        std::uint8_t raw[devlink::kHeaderSize];
        if (!ReceiveAll(fd_, raw, sizeof raw)) break;
        devlink::Header header;
        if (!devlink::DecodeHeader(raw, header, nullptr) ||
            header.type != static_cast<std::uint16_t>(devlink::MessageType::Completion))
            break;
        if (header.length > scratchSize_) {
            scratch_.reset(new (std::nothrow) std::uint8_t[header.length]);
            scratchSize_ = scratch_ ? header.length : 0;
            if (!scratch_) break;
        }
        if (header.length > 0 && !ReceiveAll(fd_, scratch_.get(), header.length)) break;
        if (!Deliver(header)) break;
    }
    Vanish();
}

bool Device::Deliver(const devlink::Header &header) {
    std::lock_guard lock(mutex_);
    Pending *pending = Find(header.id);
    // Cancelled or closed since: the completion is late and goes nowhere.
    if (pending == nullptr) return true;
    if (!devlink::CompletionFits(header, pending->limit, nullptr)) return false;
    if (pending->type == devlink::MessageType::Write && header.length != 0) return false;
    Finish(*pending, header.a, header.b, scratch_.get(), header.length);
    *pending = pending_.back();
    pending_.pop_back();
    completed_.notify_all();
    return true;
}

}  // namespace kernel
