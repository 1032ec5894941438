/*
 * Talks to the emulator over a Unix stream socket, building each message by hand as a 24-byte
 * little-endian header and a payload. The request methods all end in Send, which adds the header
 * and passes the bytes to SendRaw. Answers come back through Next, which gathers bytes in inbox_
 * until a whole completion is there and hands out one at a time. Call joins the two and expects no
 * other completion to be due. ClosedByPeer reads the socket past inbox_ and throws the bytes away,
 * so it suits a connection about to end. The free functions convert data and search trace lines.
 */
#include "tests/emulator/raw_client.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace emutest {
namespace {

constexpr std::uint32_t kMagic = 0x4B4C4451u;
// Magic 4, type 2, a constant 1 in 2, id 4, two arguments of 4 each and payload length 4, which
// puts the length at offset 20.
constexpr std::size_t kHeader = 24;
constexpr std::uint32_t kCtlDeviceRequest = 0x00220012u;

// Low byte first: Put(out, 0x1234, 2) appends 34 12. At most 8 bytes, as a shift by 64 is
// undefined.
void Put(Bytes &out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The casts come before the shifts so that a top byte of 0x80 or more does not shift into the sign
// of an int. The caller must have four bytes at p.
std::uint32_t Get32(const std::uint8_t *p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

using Clock = std::chrono::steady_clock;

}  // namespace

// A failure does not throw; fd_ stays -1 and connected() tells the caller.
RawClient::RawClient(const std::string &socketPath) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array, which was zeroed, so the path stays terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        fd_ = fd;
    } else if (fd >= 0) {
        close(fd);
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

bool RawClient::SendRaw(const Bytes &bytes) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test program. A partial send counts as failure.
    return fd_ >= 0 && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// The meaning of a and b depends on the type: code and input length for a control, byte count in a
// for a read, zero for the others.
std::uint32_t RawClient::Send(std::uint16_t type, std::uint32_t id, std::uint32_t a,
                              std::uint32_t b, const Bytes &payload) {
    Bytes message;
    Put(message, kMagic, 4);
    Put(message, type, 2);
    Put(message, 1, 2);
    Put(message, id, 4);
    Put(message, a, 4);
    Put(message, b, 4);
    Put(message, payload.size(), 4);
    message.insert(message.end(), payload.begin(), payload.end());
    EXPECT_TRUE(SendRaw(message));
    return id;
}

std::uint32_t RawClient::Control(std::uint32_t code, const Bytes &in, const Bytes &out) {
    Bytes payload = in;
    payload.insert(payload.end(), out.begin(), out.end());
    // The input length travels in b so that the receiver can tell where the input ends and the
    // output part begins.
    return Send(1, nextId_++, code, static_cast<std::uint32_t>(in.size()), payload);
}

std::uint32_t RawClient::Request(std::uint16_t direction, std::uint16_t request,
                                 std::uint16_t value, std::uint16_t index, const Bytes &out) {
    // The four words make 8 input bytes, so a request with a 32-byte buffer has a payload of 40.
    return Control(kCtlDeviceRequest, Le16({direction, request, value, index}), out);
}

std::uint32_t RawClient::Read(std::uint32_t bytes) {
    return Send(2, nextId_++, bytes, 0, {});
}

std::uint32_t RawClient::Write(const Bytes &data) {
    return Send(3, nextId_++, 0, 0, data);
}

void RawClient::Cancel() {
    // Uses id 0 and leaves nextId_ alone; numbered requests start at 1.
    Send(4, 0, 0, 0, {});
}

Completion RawClient::Next(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Looked at before the socket, since one recv may bring several completions and a later
        // one must not wait for new bytes.
        if (inbox_.size() >= kHeader) {
            const std::uint32_t length = Get32(inbox_.data() + 20);
            if (inbox_.size() >= kHeader + length) {
                Completion c;
                c.received = Get32(inbox_.data()) == kMagic && inbox_[4] == 0x81;
                c.id = Get32(inbox_.data() + 8);
                c.status = Get32(inbox_.data() + 12);
                c.bytes = Get32(inbox_.data() + 16);
                c.data.assign(inbox_.begin() + kHeader,
                              inbox_.begin() + std::ptrdiff_t(kHeader + length));
                inbox_.erase(inbox_.begin(), inbox_.begin() + std::ptrdiff_t(kHeader + length));
                // A message of another kind fails the test here but has already been taken out of
                // inbox_, so the next call starts at a message boundary.
                EXPECT_TRUE(c.received) << "not a completion";
                return c;
            }
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        // poll ignores a negative descriptor and would sit out the time, hence the test of fd_. On
        // a time-out a half-received message stays in inbox_ for the next call.
        if (fd_ < 0 || left <= 0 || poll(&p, 1, int(left)) <= 0) return {};
        std::uint8_t buffer[65536];
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return {};
        inbox_.insert(inbox_.end(), buffer, buffer + n);
    }
}

Completion RawClient::Call(std::uint16_t direction, std::uint16_t request, std::uint16_t value,
                           std::uint16_t index, const Bytes &out, int timeoutMs) {
    const std::uint32_t id = Request(direction, request, value, index, out);
    Completion c = Next(timeoutMs);
    // A time-out passes here and is left to the caller to see in received.
    EXPECT_TRUE(!c.received || c.id == id) << "completion of another request";
    return c;
}

bool RawClient::ClosedByPeer(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) return false;
        std::uint8_t buffer[4096];
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        // End of file and a read error such as a reset both count as closed; data still queued is
        // skipped first.
        if (n <= 0) return true;
    }
}

std::vector<std::int16_t> Codes(const Bytes &data) {
    // An odd last byte is dropped. The bytes 00 F8 give 0xF800, which is -2048.
    std::vector<std::int16_t> codes(data.size() / 2);
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return codes;
}

Bytes Le16(std::initializer_list<std::uint16_t> words) {
    Bytes out;
    for (std::uint16_t w : words) Put(out, w, 2);
    return out;
}

std::string Hex(const Bytes &bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

bool WaitForTrace(const testsupport::EmulatorProcess &emulator, const std::string &needle,
                  int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Searched before the clock is checked, so even a time-out of 0 looks once.
        if (LineOf(emulator.trace(), needle) >= 0) return true;
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int LineOf(const std::vector<std::string> &lines, const std::string &needle) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos) return static_cast<int>(i);
    return -1;
}

int CountOf(const std::vector<std::string> &lines, const std::string &needle) {
    int n = 0;
    // Adds 0 or 1 a line, so a line holding the needle twice counts once.
    for (const std::string &line : lines) n += line.find(needle) != std::string::npos;
    return n;
}

}  // namespace emutest
