// The module's IN pipe: reads from every connection queue here in arrival order and
// are served from reply packets first, then from the stream.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "emulator/byte_stream.h"
#include "emulator/stream.h"

namespace qarn::emu {

struct PendingRead {
    std::uint32_t conn = 0;
    std::uint32_t id = 0;
    std::uint32_t bytes = 0;   // even, above 0
    bool shortened = false;    // a short fault: half of it, rounded down to whole samples
    std::uint32_t lateMs = 0;  // a late fault: the completion waits this long
};

struct ServedRead {
    PendingRead read;
    std::uint32_t bytes;  // written to the caller's scratch buffer
    std::uint32_t status = 0;   // kStatusDataOverrun: the bytes hold the count lost
    std::uint64_t flushed = 0;  // samples the report took out of the FIFO
};

class InPipe {
  public:
    void Queue(const PendingRead &read);
    void QueuePacket(const ReplyPacket &packet) { packets_.push_back(packet); }
    void ClearPackets() { packets_.clear(); }

    // Completes the head read if it can be completed now: a packet (truncated to the
    // read) at once, a report of samples lost before it at once, else the read's
    // samples once the stream has them.
    std::optional<ServedRead> ServeHead(Stream &stream, std::vector<std::uint8_t> &scratch);
    // When the head read will be ready; none when that does not depend on time alone.
    std::optional<std::int64_t> HeadDueNs(const Stream &stream) const;

    // Samples the queued reads can take, which the module need not hold itself.
    std::uint64_t PendingSamples() const { return pendingSamples_; }
    std::vector<PendingRead> TakeAll();
    // Removes a connection's reads; returns how many.
    std::size_t DropConnection(std::uint32_t conn);

  private:
    std::deque<PendingRead> reads_;
    std::deque<ReplyPacket> packets_;
    std::uint64_t pendingSamples_ = 0;
};

}  // namespace qarn::emu
