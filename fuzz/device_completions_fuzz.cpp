// Arbitrary bytes as the module's side of a device connection, received by a host
// that has a read, a command to the host, a command to the module and a write
// pending. Once the module hangs up, every request has ended, none reports more than
// it asked for or touches its buffer past what it reports, and a request that reports
// bytes received exactly those bytes: a completion for it with that count, followed by
// them, stands in the input.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "devlink/device_link.h"
#include "devlink/little_endian.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr std::uint8_t kUnwritten = 0xA7;
constexpr DWORD kDeviceRequest = 0x00220012;

enum class Kind { Read, ToHost, ToModule, Write };

struct Issued {
    Issued(Kind k, DWORD s) : kind(k), size(s) {}

    Kind kind;
    DWORD size;
    std::array<std::uint8_t, 8> record{};  // the DeviceRequest of a command
    std::vector<std::uint8_t> buffer;
    OVERLAPPED ov{};
};

bool Issue(HANDLE device, Issued &r) {
    r.buffer.assign(r.size, kUnwritten);
    r.ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    BOOL done = FALSE;
    switch (r.kind) {
        case Kind::Read:
            done = ReadFile(device, r.buffer.data(), r.size, nullptr, &r.ov);
            break;
        case Kind::ToHost:
        case Kind::ToModule:
            r.record = {static_cast<std::uint8_t>(r.kind == Kind::ToHost ? 1 : 0), 0, 0x45};
            done = DeviceIoControl(device, kDeviceRequest, r.record.data(), 8, r.buffer.data(),
                                   r.size, nullptr, &r.ov);
            break;
        case Kind::Write:
            done = WriteFile(device, r.buffer.data(), r.size, nullptr, &r.ov);
            break;
    }
    return done == FALSE && GetLastError() == ERROR_IO_PENDING;
}

// Whether the input holds a completion of request `id` reporting `bytes` bytes with
// status `status`, followed by the bytes that now open `buffer`.
bool InputCarries(const std::uint8_t *data, std::size_t size, std::uint32_t id, DWORD status,
                  DWORD bytes, const std::vector<std::uint8_t> &buffer) {
    for (std::size_t at = 0; at + qarn::devlink::kHeaderSize + bytes <= size; ++at) {
        const std::uint8_t *h = data + at;
        if (GetLeU32(h) != qarn::devlink::kMagic || GetLeU16(h + 4) != 0x81 ||
            GetLeU32(h + 8) != id || GetLeU32(h + 12) != status || GetLeU32(h + 16) != bytes ||
            GetLeU32(h + 20) != bytes)
            continue;
        if (std::memcmp(h + qarn::devlink::kHeaderSize, buffer.data(), bytes) == 0) return true;
    }
    return false;
}

void Check(const std::uint8_t *data, std::size_t size, std::uint32_t id, Issued &r) {
    if (WaitForSingleObject(r.ov.hEvent, 10000) != WAIT_OBJECT_0) std::abort();
    const auto status = static_cast<DWORD>(r.ov.Internal);
    const auto bytes = static_cast<DWORD>(r.ov.InternalHigh);
    if (status == STATUS_PENDING || bytes > r.size) std::abort();
    if (std::any_of(r.buffer.begin() + bytes, r.buffer.end(),
                    [](std::uint8_t b) { return b != kUnwritten; }))
        std::abort();
    if (r.kind == Kind::Write || bytes == 0) return;
    // A command to the module may be answered with a count alone.
    if (r.kind == Kind::ToModule && std::all_of(r.buffer.begin(), r.buffer.end(),
                                                [](std::uint8_t b) { return b == kUnwritten; }))
        return;
    if (!InputCarries(data, size, id, status, bytes, r.buffer)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    auto device = std::make_shared<qarn::kernel::Device>(fds[0]);
    device->Start();
    HANDLE handle = qarn::kernel::InsertObject(device);
    if (handle == nullptr) std::abort();

    // A fresh connection numbers its requests 1, 2, 3 ... in the order they are issued.
    Issued requests[] = {{Kind::Read, 64},
                         {Kind::ToHost, 2},
                         {Kind::ToModule, 6},
                         {Kind::Write, 4},
                         {Kind::Read, 2}};
    for (Issued &r : requests)
        if (!Issue(handle, r)) std::abort();

    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = send(fds[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the host has taken the module as gone
        sent += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);

    std::uint32_t id = 1;
    for (Issued &r : requests) Check(data, size, id++, r);
    for (Issued &r : requests) CloseHandle(r.ov.hEvent);
    CloseHandle(handle);
    return 0;
}
