/*
 * Turns a device request into a message on the socket and tracks it until its completion arrives.
 * Submit checks the sizes, records the request in pending_ under a new id and sends it; the reader
 * thread finds the entry by that id, finishes it and wakes completed_. A request without an
 * OVERLAPPED waits inside Submit on a local one, while the others are collected through Result.
 * sendMutex_ covers the outgoing stream and outgoing_, mutex_ the pending requests, and Submit
 * takes them in that order.
 */
#include <atomic>
#include <cstdint>

#include "platform/kernel/device.h"
#include "platform/kernel/socket_io.h"

namespace qarn::kernel {
namespace {

using qarn::devlink::MessageType;

ULONG_PTR StatusOf(OVERLAPPED *ov) {
    return std::atomic_ref<ULONG_PTR>(ov->Internal).load(std::memory_order_acquire);
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The bytes the request puts on the link after its header.
std::uint64_t PayloadSize(const Request &r) {
    switch (r.type) {
        case MessageType::Control:
            // Summed in 64 bits: sizes 0xFFFFFFFF and 1 would wrap to 0 in 32 bits and slip under
            // the limit in Submit.
            return std::uint64_t{r.inputSize} + r.dataSize;
        case MessageType::Write:
            return r.dataSize;
        default:
            return 0;
    }
}

qarn::devlink::CompletionPayload PayloadRule(const Request &r) {
    switch (r.type) {
        case MessageType::Control:
            return qarn::devlink::ControlPayload(r.code, r.input, r.inputSize);
        case MessageType::Write:
            return qarn::devlink::CompletionPayload::None;
        default:
            return qarn::devlink::CompletionPayload::All;
    }
}

}  // namespace

BOOL Device::Submit(const Request &request, LPDWORD bytes, OVERLAPPED *overlapped) {
    if (bytes != nullptr) *bytes = 0;
    if ((request.input == nullptr && request.inputSize > 0) ||
        (request.data == nullptr && request.dataSize > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    // A read adds nothing to PayloadSize, so its buffer size needs the second test.
    if (PayloadSize(request) > qarn::devlink::kMaxPayload || request.dataSize > qarn::devlink::kMaxPayload)
        return Fail(ERROR_INVALID_PARAMETER);

    OVERLAPPED own{};
    OVERLAPPED *ov = overlapped != nullptr ? overlapped : &own;
    // Held until the whole message is out, so that messages of two threads cannot mix on the
    // stream and outgoing_ is not refilled while it is being sent.
    std::unique_lock sending(sendMutex_);
    if (request.type == MessageType::Control) {
        // A completion may fill the output buffer while the request is still going
        // out, so the link gets a copy, taken before the request can complete.
        const auto *out = static_cast<const std::uint8_t *>(request.data);
        outgoing_.assign(out, out + request.dataSize);
    }
    std::uint32_t id;
    {
        std::lock_guard lock(mutex_);
        if (closing_) return Fail(ERROR_INVALID_HANDLE);
        if (vanished_) return Fail(ERROR_DEVICE_NOT_CONNECTED);
        id = NextId();
        ov->InternalHigh = 0;
        // Marked pending before the entry exists: the reader can finish the request as soon as
        // mutex_ is free, and a later store would overwrite its final status.
        std::atomic_ref<ULONG_PTR>(ov->Internal).store(STATUS_PENDING, std::memory_order_release);
        void *target = request.type == MessageType::Write ? nullptr : request.data;
        pending_.push_back({id, target, request.dataSize, PayloadRule(request), ov});
    }
    const bool sent = Send(request, id);
    // Released before the wait below, so that other threads can send while this one waits for its
    // answer.
    sending.unlock();
    if (!sent) {
        // Part of the message may be out: the stream cannot be trusted any more.
        Vanish();
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    }
    if (overlapped != nullptr) return Fail(ERROR_IO_PENDING);

    std::unique_lock lock(mutex_);
    // The pending entry points at own, on this stack, so returning before the status changes would
    // leave it pointing at a dead frame.
    completed_.wait(lock, [&] { return StatusOf(&own) != STATUS_PENDING; });
    if (bytes != nullptr) *bytes = static_cast<DWORD>(own.InternalHigh);
    const auto status = static_cast<DWORD>(StatusOf(&own));
    return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

BOOL Device::Result(OVERLAPPED *overlapped, LPDWORD bytes, BOOL wait) {
    if (overlapped == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (StatusOf(overlapped) == STATUS_PENDING) {
        if (!wait) return Fail(ERROR_IO_INCOMPLETE);
        // Waits on our own completion signal: the caller's auto-reset event may
        // already have been consumed by its own wait.
        std::unique_lock lock(mutex_);
        // The status is checked again under mutex_, which Deliver holds while it finishes a
        // request and notifies, so a completion that lands between the first check and the wait is
        // not missed.
        completed_.wait(
            lock, [&] { return StatusOf(overlapped) != STATUS_PENDING || !IsPending(overlapped); });
        // Marked pending but never issued on this handle: nothing will complete it.
        if (StatusOf(overlapped) == STATUS_PENDING) return Fail(ERROR_INVALID_PARAMETER);
    }
    if (bytes != nullptr) *bytes = static_cast<DWORD>(overlapped->InternalHigh);
    const auto status = static_cast<DWORD>(StatusOf(overlapped));
    return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

bool Device::Send(const Request &request, std::uint32_t id) {
    qarn::devlink::Header header;
    header.type = static_cast<std::uint16_t>(request.type);
    header.id = id;
    iovec pieces[3];
    int count = 1;
    switch (request.type) {
        case MessageType::Control:
            header.a = request.code;
            header.b = request.inputSize;
            header.length = request.inputSize + request.dataSize;
            pieces[1] = {const_cast<void *>(request.input), request.inputSize};
            pieces[2] = {outgoing_.data(), outgoing_.size()};
            count = 3;
            break;
        case MessageType::Read:
            header.a = request.dataSize;
            break;
        case MessageType::Write:
            header.length = request.dataSize;
            pieces[1] = {request.data, request.dataSize};
            count = 2;
            break;
        default:
            return false;
    }
    std::uint8_t raw[qarn::devlink::kHeaderSize];
    qarn::devlink::EncodeHeader(header, raw);
    pieces[0] = {raw, sizeof raw};
    return SendAll(fd_, pieces, count);
}

bool Device::SendCancel() {
    qarn::devlink::Header header;
    header.type = static_cast<std::uint16_t>(MessageType::Cancel);
    std::uint8_t raw[qarn::devlink::kHeaderSize];
    qarn::devlink::EncodeHeader(header, raw);
    iovec piece{raw, sizeof raw};
    // The cancel header has to fall between two messages, not inside one that another thread is
    // still sending.
    std::lock_guard lock(sendMutex_);
    return SendAll(fd_, &piece, 1);
}

}  // namespace qarn::kernel
