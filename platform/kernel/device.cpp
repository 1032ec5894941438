#include "platform/kernel/device.h"

#include <atomic>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/kernel/event.h"

namespace qarn::kernel {

Device::Device(int fd) : fd_(fd) {
    pending_.reserve(8);
}

Device::~Device() {
    if (reader_.joinable()) Close();
    ::close(fd_);
}

void Device::Start() {
    reader_ = std::thread([this] { ReadCompletions(); });
}

std::uint32_t Device::NextId() {
    do {
        if (++lastId_ == 0) lastId_ = 1;
    } while (Find(lastId_) != nullptr);
    return lastId_;
}

Device::Pending *Device::Find(std::uint32_t id) {
    for (Pending &p : pending_)
        if (p.id == id) return &p;
    return nullptr;
}

bool Device::IsPending(const OVERLAPPED *overlapped) const {
    for (const Pending &p : pending_)
        if (p.overlapped == overlapped) return true;
    return false;
}

void Device::Finish(const Pending &pending, DWORD status, DWORD bytes, const std::uint8_t *payload,
                    std::uint32_t length) {
    OVERLAPPED *ov = pending.overlapped;
    // Everything of the caller's is read or written before the status is published:
    // once it reads as complete, the caller may free the record and close the event.
    std::shared_ptr<Event> event = ov->hEvent != nullptr ? Lookup<Event>(ov->hEvent) : nullptr;
    if (length > 0) std::memcpy(pending.buffer, payload, length);
    ov->InternalHigh = bytes;
    std::atomic_ref<ULONG_PTR>(ov->Internal).store(status, std::memory_order_release);
    if (event) event->Set();
}

void Device::FailAll(DWORD status) {
    for (const Pending &p : pending_) Finish(p, status, 0, nullptr, 0);
    pending_.clear();
    completed_.notify_all();
}

void Device::Vanish() {
    {
        std::lock_guard lock(mutex_);
        vanished_ = true;
        FailAll(ERROR_DEVICE_NOT_CONNECTED);
    }
    // Wakes the I/O thread and makes every later send fail at once.
    ::shutdown(fd_, SHUT_RDWR);
}

BOOL Device::Cancel() {
    bool linkUp;
    {
        std::lock_guard lock(mutex_);
        if (closing_) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        FailAll(ERROR_OPERATION_ABORTED);
        linkUp = !vanished_;
    }
    // Completions the peer still sends for these ids find nothing and are dropped.
    if (linkUp && !SendCancel()) Vanish();
    return TRUE;
}

void Device::Close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        FailAll(ERROR_OPERATION_ABORTED);
    }
    ::shutdown(fd_, SHUT_RDWR);
    if (!reader_.joinable()) return;
    if (reader_.get_id() == std::this_thread::get_id())
        reader_.detach();
    else
        reader_.join();
}

}  // namespace qarn::kernel
