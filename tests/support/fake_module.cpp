/*
 * Plays the device side of the link on a Unix socket inside the test process. The constructor
 * listens and starts a thread, which cuts the incoming bytes into messages, records each request
 * except a cancel, asks the answer function and sends back the completion. SoundModuleAnswer can
 * serve as that function's body for a module with one parameter block. The request list is shared
 * with the test under mutex_, and a byte in the wake_ pipe ends the thread.
 */
#include "tests/support/fake_module.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "devlink/little_endian.h"

namespace testsupport {
namespace {

constexpr std::size_t kHeader = 24;
constexpr std::uint32_t kMagic = 0x4B4C4451;
constexpr std::uint16_t kCompletion = 0x81;
constexpr std::uint32_t kDeviceRequest = 0x00220012;

bool SendAll(int fd, const std::vector<std::uint8_t> &bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would by
        // default end the test process. One send may take only part of the bytes, hence the loop.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The id is copied from the request so that the client can match the two. The byte count at offset
// 16 stands apart from the payload length at 20: a fill reports sizeof pars with an empty payload.
std::vector<std::uint8_t> Completion(std::uint32_t id, const FakeAnswer &a) {
    std::vector<std::uint8_t> m(kHeader + a.payload.size());
    PutLeU32(m.data(), kMagic);
    PutLeU16(m.data() + 4, kCompletion);
    PutLeU16(m.data() + 6, 1);
    PutLeU32(m.data() + 8, id);
    PutLeU32(m.data() + 12, a.status);
    PutLeU32(m.data() + 16, a.bytes);
    PutLeU32(m.data() + 20, static_cast<std::uint32_t>(a.payload.size()));
    std::copy(a.payload.begin(), a.payload.end(), m.begin() + kHeader);
    return m;
}

FakeAnswer Data(const void *bytes, std::size_t size) {
    const auto *b = static_cast<const std::uint8_t *>(bytes);
    return {true, 0, static_cast<std::uint32_t>(size), {b, b + size}};
}

}  // namespace

FakeModule::FakeModule(Answer answer, int slot) : answer_(std::move(answer)) {
    setenv("ORVDEV_DIR", dir_.path().c_str(), 1);
    const std::string path = dir_.file("OrvDevUsb" + std::to_string(slot));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || pipe(wake_) != 0 ||
        bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        if (fd >= 0) close(fd);
        return;
    }
    // Set before the thread starts, because Serve reads it.
    listener_ = fd;
    thread_ = std::thread([this] { Serve(); });
}

FakeModule::~FakeModule() {
    // Not joinable when the constructor gave up early. The thread has to end before the
    // descriptors close, as it polls them.
    if (thread_.joinable()) {
        const char stop = 0;
        (void)!write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

std::vector<FakeRequest> FakeModule::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeModule::Serve() {
    struct Connection {
        std::uint32_t number;
        std::vector<std::uint8_t> inbox;
    };
    std::map<int, Connection> connections;
    std::uint32_t accepted = 0;
    for (;;) {
        std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto &[fd, c] : connections) fds.push_back({fd, POLLIN, 0});
        // After EINTR every revents is still 0, so the pass does nothing and polls again.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        if (fds[0].revents != 0) break;
        if (fds[1].revents != 0) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // A connection taken here joins the poll set on the next pass. Its number, unlike its
            // descriptor, is not reused after a close.
            if (fd >= 0) connections[fd] = {++accepted, {}};
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            const int fd = fds[i].fd;
            Connection &c = connections[fd];
            std::uint8_t buffer[65536];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                close(fd);
                connections.erase(fd);
                continue;
            }
            c.inbox.insert(c.inbox.end(), buffer, buffer + n);
            bool open = true;
            while (open && c.inbox.size() >= kHeader) {
                const std::uint8_t *h = c.inbox.data();
                const std::uint32_t length = GetLeU32(h + 20);
                // A stream may deliver part of a message or several at once. With length 72 a
                // message takes 96 bytes; if 60 have come, they stay in the inbox until a later
                // recv.
                if (c.inbox.size() < kHeader + length) break;
                FakeRequest r;
                r.connection = c.number;
                r.type = GetLeU16(h + 4);
                const std::uint32_t id = GetLeU32(h + 8);
                const std::uint32_t a = GetLeU32(h + 12);
                const std::uint32_t b = GetLeU32(h + 16);
                const std::uint8_t *payload = h + kHeader;
                if (r.type == 1) {
                    r.code = a;
                    r.input.assign(payload, payload + b);
                    r.data.assign(payload + b, payload + length);
                    // Four little-endian 16-bit words: bytes 42 00 at offset 2 give command 0x42.
                    if (a == kDeviceRequest && b == 8) {
                        r.direction = GetLeU16(payload);
                        r.command = GetLeU16(payload + 2);
                        r.value = GetLeU16(payload + 4);
                        r.index = GetLeU16(payload + 6);
                    }
                } else if (r.type == 2) {
                    r.readBytes = a;
                } else if (r.type == 3) {
                    r.data.assign(payload, payload + length);
                }
                // h and payload point into the inbox and are invalid from here on; r and id hold
                // copies.
                c.inbox.erase(c.inbox.begin(), c.inbox.begin() + kHeader + length);
                if (r.type == 4) continue;  // a cancel is never answered
                {
                    // Recorded before the answer goes out, so a test that has its completion finds
                    // the request in the list. The lock ends before answer_ runs, so the answer
                    // function may call requests() itself.
                    std::lock_guard lock(mutex_);
                    requests_.push_back(r);
                }
                const FakeAnswer answer = answer_(r);
                // With send false the request stays unanswered and the connection open.
                if (answer.send && !SendAll(fd, Completion(id, answer))) open = false;
            }
            if (!open) {
                close(fd);
                connections.erase(fd);
            }
        }
    }
    for (const auto &[fd, c] : connections) close(fd);
}

// pars belongs to the caller and is the module's state: a fill (0x42) overwrites it and 0x41
// returns what the last fill left. Called from an answer function, this runs on the server thread.
FakeAnswer SoundModuleAnswer(const FakeRequest &r, ADC_PARS_QARN &pars) {
    if (r.type == 2) {
        const std::vector<std::uint8_t> zeros(r.readBytes, 0);
        return Data(zeros.data(), zeros.size());
    }
    if (r.type == 3) return {true, 0, static_cast<std::uint32_t>(r.data.size()), {}};
    if (r.code != kDeviceRequest || r.input.size() != 8) return {true, 87, 0, {}};
    switch (r.command) {
        case 0x40: {  // the name
            char name[32] = "Qarn";
            return Data(name, sizeof name);
        }
        case 0x41:  // the block in force
            return Data(&pars, sizeof pars);
        case 0x42:  // a fill
            // A block of the wrong size gets status 87 and leaves pars as it was.
            if (r.data.size() != sizeof pars) return {true, 87, 0, {}};
            std::memcpy(&pars, r.data.data(), sizeof pars);
            return {true, 0, static_cast<std::uint32_t>(sizeof pars), {}};
        case 0x45: {  // one sample
            const std::uint8_t code[2] = {0, 0};
            return Data(code, sizeof code);
        }
        case 0x47: {  // the digital inputs
            const std::uint8_t lines[2] = {0, 0};
            return Data(lines, sizeof lines);
        }
        default:  // start, stop, DAC, digital outputs
            return {true, 0, static_cast<std::uint32_t>(r.data.size()), {}};
    }
}

}  // namespace testsupport
