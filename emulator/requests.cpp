// What each message of the link asks of the module, with the faults that apply to it.
#include <cinttypes>

#include "devlink/completion_status.h"
#include "emulator/byte_stream.h"
#include "emulator/clock.h"
#include "emulator/commands.h"
#include "emulator/server.h"
#include "emulator/text.h"

namespace qarn::emu {
namespace {

// Limit given to Hex for the payloads in the CTL and WRITE trace lines.
constexpr std::size_t kTracedBytes = 4096;

}  // namespace

// Hands a message to its handler. A handler may close the connection, so the caller has to look at
// c.open afterwards. Completions travel only from the emulator to the host, so one coming in ends
// the connection.
void Server::Dispatch(Connection &c, const qarn::devlink::Header &h,
                      std::span<const std::uint8_t> payload) {
    switch (static_cast<qarn::devlink::MessageType>(h.type)) {
        case qarn::devlink::MessageType::Control:
            return OnControl(c, h, payload);
        case qarn::devlink::MessageType::Read:
            return OnRead(c, h);
        case qarn::devlink::MessageType::Write:
            return OnWrite(c, h, payload);
        case qarn::devlink::MessageType::Cancel:
            return OnCancel(c);
        case qarn::devlink::MessageType::Completion:
            break;
    }
    std::fprintf(stderr, "qarn_emulator: connection %u dropped: a completion from the host\n",
                 c.id);
    Close(c);
}

// h.b divides the payload: of 10 bytes with h.b = 4, the first 4 are the input and the other 6 the
// output part. The order is decode, consult the faults, carry out, then answer.
void Server::OnControl(Connection &c, const qarn::devlink::Header &h,
                       std::span<const std::uint8_t> payload) {
    const std::int64_t now = MonotonicNs();
    const auto in = payload.first(h.b);
    const auto out = payload.subspan(h.b);
    if (device_.trace.on())
        device_.trace.Line("CTL c=%u id=%u code=0x%08X in=%s outlen=%zu out=%s", c.id, h.id, h.a,
                           Hex(in, kTracedBytes).c_str(), out.size(),
                           Hex(out, kTracedBytes).c_str());
    // Decoded ahead of the fault lookup so that a rule can be matched on the request's own code. A
    // device request that does not decode leaves this empty and is answered with an invalid
    // parameter status further down.
    std::optional<qarn::DeviceRequest> request;
    if (h.a == qarn::CTL_DEVICE_REQUEST) request = DecodeRequest(in);
    RequestInfo info{h.a == qarn::CTL_PIPE_RESET ? RequestKind::PipeReset : RequestKind::Control,
                     request ? std::optional<std::uint16_t>(request->Request) : std::nullopt};
    std::optional<FaultHit> fault = faults_.OnRequest(info);
    if (fault && device_.trace.on())
        device_.trace.Line("FAULT %s c=%u id=%u", FaultKindName(fault->kind), c.id, h.id);
    // Refuse and Stall return before the request is carried out, so the module's state stays as it
    // was. Short and Late take effect after the work and change only the answer.
    if (fault && fault->kind == FaultKind::Refuse)
        return Complete(c, h.id, Kind::Control, devlink::kStatusGenFailure, 0, {});
    // A stalled request gets no completion. Its id is kept until DropPending clears it and counts
    // it among the dropped.
    if (fault && fault->kind == FaultKind::Stall) return c.stalled.push_back(h.id);

    ControlResult result;
    if (request) {
        result = HandleDeviceRequest(device_, *request, out, now);
    } else if (h.a == qarn::CTL_PIPE_RESET && in.empty() && out.empty()) {
        PipeReset(now);
    } else {
        result.status = devlink::kStatusInvalidParameter;
    }
    // A pipe reset completes queued reads, and a failed send there can close this very connection.
    if (!c.open) return;
    // Takes one byte off the answer: 8 bytes become 7, and the data is cut to match. An answer of
    // no bytes stays as it is, so the count cannot wrap below zero.
    if (fault && fault->kind == FaultKind::Short && result.bytes > 0) {
        --result.bytes;
        if (result.data.size() > result.bytes) result.data.resize(result.bytes);
    }
    Finish(c, h.id, Kind::Control, result.status, result.bytes, result.data,
           fault && fault->kind == FaultKind::Late ? fault->lateMs : 0, now);
}

// Only checks and queues the read; unless it is refused here, Pump completes it later. Reads from
// all connections go into the same pipe.
void Server::OnRead(Connection &c, const qarn::devlink::Header &h) {
    const std::int64_t now = MonotonicNs();
    AdvanceDevice(device_, now);  // overflow is counted against the queue as it was
    if (device_.trace.on())
        device_.trace.Line("READ c=%u id=%u len=%u queued=%" PRIu64 " fifo=%" PRIu64, c.id, h.id,
                           h.a, device_.pipe.PendingSamples(),
                           device_.stream.FifoFill(device_.pipe.PendingSamples()));
    // Samples are 16-bit, so an odd length would split one. This check precedes the fault lookup,
    // so a malformed read is never presented to the rules.
    if (h.a == 0 || h.a % 2 != 0)
        return Complete(c, h.id, Kind::Read, devlink::kStatusInvalidParameter, 0, {});
    // Complete asks the same question after each successful read. Asking here as well covers a
    // drop that is already due at the present count, such as before the first read has completed.
    if (faults_.DropDue(c.readsCompleted)) {
        if (device_.trace.on()) device_.trace.Line("EVENT drop c=%u", c.id);
        return Close(c);
    }
    std::optional<FaultHit> fault = faults_.OnRequest({RequestKind::Read, std::nullopt});
    if (fault && device_.trace.on())
        device_.trace.Line("FAULT %s c=%u id=%u", FaultKindName(fault->kind), c.id, h.id);
    if (fault && fault->kind == FaultKind::Refuse)
        return Complete(c, h.id, Kind::Read, devlink::kStatusGenFailure, 0, {});
    if (fault && fault->kind == FaultKind::Stall) return c.stalled.push_back(h.id);
    // The fault is settled on arrival and travels with the read, because the serving happens
    // later. The connection is stored by id, not by reference, as it may be gone by then.
    PendingRead read;
    read.conn = c.id;
    read.id = h.id;
    read.bytes = h.a;
    read.shortened = fault && fault->kind == FaultKind::Short;
    read.lateMs = fault && fault->kind == FaultKind::Late ? fault->lateMs : 0;
    device_.pipe.Queue(read);
}

// Answers with success whether or not the bytes mean anything to the module; any reply they cause
// goes back through the pipe, to be fetched by a read.
void Server::OnWrite(Connection &c, const qarn::devlink::Header &h,
                     std::span<const std::uint8_t> payload) {
    const std::int64_t now = MonotonicNs();
    if (device_.trace.on())
        device_.trace.Line("WRITE c=%u id=%u len=%u data=%s", c.id, h.id, h.length,
                           Hex(payload, kTracedBytes).c_str());
    std::optional<FaultHit> fault = faults_.OnRequest({RequestKind::Write, std::nullopt});
    if (fault && device_.trace.on())
        device_.trace.Line("FAULT %s c=%u id=%u", FaultKindName(fault->kind), c.id, h.id);
    if (fault && fault->kind == FaultKind::Refuse)
        return Complete(c, h.id, Kind::Write, devlink::kStatusGenFailure, 0, {});
    if (fault && fault->kind == FaultKind::Stall) return c.stalled.push_back(h.id);
    // A short write: the module took only the first half.
    const auto taken = payload.first(fault && fault->kind == FaultKind::Short ? payload.size() / 2
                                                                              : payload.size());
    // Only the bytes taken are interpreted, so a 20-byte block cut short is judged by its first
    // 10, and the completion below reports 10 as well.
    if (auto reply = BlockReply(taken)) {
        AdvanceDevice(device_, now);
        device_.pipe.QueuePacket(*reply);
    } else if (device_.trace.on()) {
        device_.trace.Line("IGNORED c=%u id=%u len=%zu", c.id, h.id, taken.size());
    }
    Finish(c, h.id, Kind::Write, devlink::kStatusSuccess, static_cast<std::uint32_t>(taken.size()), {},
           fault && fault->kind == FaultKind::Late ? fault->lateMs : 0, now);
}

// Drops what this connection has waiting and sends nothing, neither for the dropped requests nor
// for the cancel itself. Other connections keep theirs.
void Server::OnCancel(Connection &c) {
    AdvanceDevice(device_, MonotonicNs());
    std::size_t dropped = DropPending(c);
    if (device_.trace.on()) device_.trace.Line("CANCEL c=%u dropped=%zu", c.id, dropped);
}

// Empties the pipe for every connection, not just the one that asked. Reads already served but
// held back in late_ are not aborted and still complete at their time.
void Server::PipeReset(std::int64_t nowNs) {
    AdvanceDevice(device_, nowNs);
    device_.stream.ClearFifo();
    device_.pipe.ClearPackets();
    // Complete can close a connection, which reaches into the pipe through DropPending, so the
    // loop goes over what TakeAll returned. The lookup is repeated for each read because an
    // earlier turn may have closed its connection.
    for (const PendingRead &r : device_.pipe.TakeAll()) {
        auto it = connections_.find(r.conn);
        if (it != connections_.end() && it->second.open)
            Complete(it->second, r.id, Kind::Read, devlink::kStatusOperationAborted, 0, {});
    }
}

// Completes at once or parks the answer in late_ for Pump. The data is copied there, as the
// caller's buffer may be reused before the answer is due.
void Server::Finish(Connection &c, std::uint32_t id, Kind kind, std::uint32_t status,
                    std::uint32_t bytes, std::span<const std::uint8_t> data, std::uint32_t lateMs,
                    std::int64_t nowNs) {
    if (lateMs == 0) return Complete(c, id, kind, status, bytes, data);
    // Widened before multiplying: 5000 ms is 5,000,000,000 ns, which does not fit in 32 bits.
    late_.push_back({nowNs + std::int64_t{lateMs} * 1'000'000,
                     c.id,
                     id,
                     kind,
                     status,
                     bytes,
                     {data.begin(), data.end()}});
}

// Completions leave through here, and `c` may be closed on return, either by a failed send or by a
// drop fault. Nothing is sent on a connection that is already closed.
void Server::Complete(Connection &c, std::uint32_t id, Kind kind, std::uint32_t status,
                      std::uint32_t bytes, std::span<const std::uint8_t> data) {
    if (!c.open) return;
    if (device_.trace.on()) {
        if (kind == Kind::Control)
            device_.trace.Line("DONE c=%u id=%u status=%u bytes=%u data=%s", c.id, id, status,
                               bytes, Hex(data).c_str());
        else
            device_.trace.Line("DONE c=%u id=%u status=%u bytes=%u", c.id, id, status, bytes);
    }
    if (!Send(c, id, status, bytes, data)) return Close(c);
    // Only successful reads advance the count that drop faults go by; aborted and refused ones do
    // not.
    if (kind != Kind::Read || status != devlink::kStatusSuccess) return;
    ++c.readsCompleted;
    // Checked after the send, so the host is sent this read's completion before the connection
    // ends.
    if (faults_.DropDue(c.readsCompleted)) {
        if (device_.trace.on()) device_.trace.Line("EVENT drop c=%u", c.id);
        Close(c);
    }
}

}  // namespace qarn::emu
