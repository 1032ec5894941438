/*
 * Completes queued reads in arrival order, each from the first source that has something: a reply
 * packet, a report of lost samples, then the stream. A head read that cannot be served yet holds
 * back those behind it. pendingSamples_ is half the bytes of the reads in the queue, so whatever
 * adds or removes a read must adjust it.
 */
#include "emulator/in_pipe.h"

#include <algorithm>

#include "devlink/completion_status.h"
#include "devlink/little_endian.h"

namespace qarn::emu {

void InPipe::Queue(const PendingRead &read) {
    reads_.push_back(read);
    pendingSamples_ += read.bytes / 2;
}

std::optional<ServedRead> InPipe::ServeHead(Stream &stream, std::vector<std::uint8_t> &scratch) {
    if (reads_.empty()) return std::nullopt;
    const PendingRead head = reads_.front();
    std::uint32_t bytes = 0;
    if (!packets_.empty()) {
        // A short packet ends the transfer, as on USB.
        bytes = std::min<std::uint32_t>(head.bytes,
                                        static_cast<std::uint32_t>(packets_.front().size()));
        // The buffer only grows, so its size says nothing about this read; the caller must go by
        // the returned bytes.
        if (scratch.size() < bytes) scratch.resize(bytes);
        std::copy_n(packets_.front().begin(), bytes, scratch.begin());
        packets_.pop_front();
    } else if (stream.unreportedLoss() > 0) {
        // Samples of this read would not follow those of the read before.
        const Stream::LossReport loss = stream.TakeLoss();
        // A 2-byte read has room for a 16-bit count only. Counts stop at the largest value that
        // fits: 70000 lost samples read as 65535 there.
        bytes = head.bytes < 4 ? head.bytes : 4;
        if (scratch.size() < 4) scratch.resize(4);
        if (bytes == 4)
            PutLeU32(scratch.data(),
                     static_cast<std::uint32_t>(std::min<std::uint64_t>(loss.lost, 0xFFFFFFFFu)));
        else
            PutLeU16(scratch.data(),
                     static_cast<std::uint16_t>(std::min<std::uint64_t>(loss.lost, 0xFFFFu)));
        reads_.pop_front();
        pendingSamples_ -= head.bytes / 2;
        return ServedRead{head, bytes, devlink::kStatusDataOverrun, loss.flushed};
    } else {
        if (stream.Available() < head.bytes / 2) return std::nullopt;
        // A shortened read still waits for its full sample count but takes fewer: 10 bytes become
        // 4, and the other three samples stay in the stream.
        bytes = head.shortened ? (head.bytes / 2) & ~1u : head.bytes;
        if (scratch.size() < bytes) scratch.resize(bytes);
        stream.Take(bytes / 2, scratch.data());
    }
    reads_.pop_front();
    pendingSamples_ -= head.bytes / 2;
    return ServedRead{head, bytes};
}

std::optional<std::int64_t> InPipe::HeadDueNs(const Stream &stream) const {
    // A waiting packet completes the head read at once, so there is no time to wait for.
    if (reads_.empty() || !packets_.empty()) return std::nullopt;
    return stream.DueNs(reads_.front().bytes / 2);
}

std::vector<PendingRead> InPipe::TakeAll() {
    std::vector<PendingRead> all(reads_.begin(), reads_.end());
    reads_.clear();
    pendingSamples_ = 0;
    return all;
}

std::size_t InPipe::DropConnection(std::uint32_t conn) {
    std::size_t before = reads_.size();
    std::erase_if(reads_, [&](const PendingRead &r) {
        if (r.conn != conn) return false;
        pendingSamples_ -= r.bytes / 2;
        return true;
    });
    return before - reads_.size();
}

}  // namespace qarn::emu
