// An open device object: one connection to the module's socket, the requests in flight
// on it, and the I/O thread that receives their completions.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "devlink/device_link.h"
#include "platform/kernel/kernel_object.h"

namespace qarn::kernel {

// One request as the caller issues it. For a control request `data` is the output
// buffer and `input` the input bytes; for a read `data` receives the bytes; for a
// write `data` holds them.
struct Request {
    qarn::devlink::MessageType type = qarn::devlink::MessageType::Read;
    DWORD code = 0;
    const void *input = nullptr;
    DWORD inputSize = 0;
    void *data = nullptr;
    DWORD dataSize = 0;
};

class Device final : public KernelObject {
  public:
    explicit Device(int fd);  // takes the connected socket
    ~Device() override;
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    void Start();

    // DeviceIoControl, ReadFile, WriteFile.
    BOOL Submit(const Request &request, LPDWORD bytes, OVERLAPPED *overlapped);
    BOOL Result(OVERLAPPED *overlapped, LPDWORD bytes, BOOL wait);
    BOOL Cancel();
    void Close() override;

  private:
    struct Pending {
        std::uint32_t id;
        void *buffer;         // where the completion's payload goes
        std::uint32_t limit;  // the most the completion may report
        qarn::devlink::CompletionPayload payload;  // what it must bring of what it reports
        OVERLAPPED *overlapped;
    };

    // All of these expect mutex_ held.
    std::uint32_t NextId();
    Pending *Find(std::uint32_t id);
    bool IsPending(const OVERLAPPED *overlapped) const;
    void Finish(const Pending &pending, DWORD status, DWORD bytes, const std::uint8_t *payload,
                std::uint32_t length);
    void FailAll(DWORD status);

    bool Send(const Request &request, std::uint32_t id);  // expects sendMutex_ held
    bool SendCancel();
    void Vanish();
    void ReadCompletions();
    bool Buffered(std::size_t size);
    bool Deliver(const qarn::devlink::Header &header, const std::uint8_t *payload);

    // Shut down on close, but closed only by the destructor: a request still running
    // on another thread must never send on a descriptor number reused meanwhile.
    const int fd_;
    std::mutex mutex_;
    std::condition_variable completed_;  // some request completed
    std::vector<Pending> pending_;
    std::uint32_t lastId_ = 0;
    bool vanished_ = false;
    bool closing_ = false;

    std::mutex sendMutex_;                // keeps each message whole on the stream
    std::vector<std::uint8_t> outgoing_;  // a control's output bytes, under sendMutex_

    std::thread reader_;
    // What the I/O thread has received and not yet handed on: bytes begin_ to end_.
    // Payloads land here first, read without the lock, so that a peer stalling
    // mid-message holds up nothing but this thread.
    std::unique_ptr<std::uint8_t[]> inbox_;
    std::size_t inboxSize_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace qarn::kernel
