/*
 * Plays the device side of the link over a Unix stream socket that the test works by hand. The
 * constructor points ORVDEV_DIR at a private directory and listens there, Open connects the host
 * and accepts it, and the message methods then share that one connection, so Open has to succeed
 * before any of them is used. Receiving goes through a read loop that wants exact sizes and a poll
 * with a time limit; sending goes through one loop that handles partial writes. The destructor
 * closes the sockets and restores the environment.
 */
#include "tests/platform/kernel/fake_peer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "devlink/device_dir.h"

namespace kerneltest {
namespace {

constexpr int kPatienceMs = 5000;

// True also when the other end has hung up, so the recv that follows can see the end of the
// stream. A signal restarts the wait with the full time.
bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, kPatienceMs);
    } while (ready < 0 && errno == EINTR);
    return ready == 1;
}

}  // namespace

FakePeer::FakePeer(std::string name) : name_(std::move(name)) {
    if (const char *old = std::getenv("ORVDEV_DIR")) {
        hadDir_ = true;
        // Copied into a string, because the setenv below may invalidate the pointer getenv
        // returned.
        savedDir_ = old;
    }
    setenv("ORVDEV_DIR", dir_.path().c_str(), 1);
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = qarn::devlink::SocketPath(dir_.path(), name_);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (listener_ < 0 || path.empty() ||
        bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0)
        throw std::runtime_error("fake peer cannot listen");
}

FakePeer::~FakePeer() {
    if (connection_ >= 0) close(connection_);
    if (listener_ >= 0) close(listener_);
    if (hadDir_)
        setenv("ORVDEV_DIR", savedDir_.c_str(), 1);
    else
        unsetenv("ORVDEV_DIR");
}

// One thread can do both ends: the kernel completes the connect against the listen backlog, and
// accept picks it up afterwards.
HANDLE FakePeer::Open() {
    HANDLE handle = CreateFileA(devicePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE || !WaitReadable(listener_)) return INVALID_HANDLE_VALUE;
    connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0 ? handle : INVALID_HANDLE_VALUE;
}

// A stream may deliver a message in pieces, so this loops until size bytes are in. A size of 0
// succeeds without reading.
bool FakePeer::ReadExactly(void *buffer, std::size_t size) {
    auto *at = static_cast<std::uint8_t *>(buffer);
    while (size > 0) {
        if (!WaitReadable(connection_)) return false;
        const ssize_t got = recv(connection_, at, size, 0);
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool FakePeer::Receive(Message &message) {
    std::uint8_t raw[qarn::devlink::kHeaderSize];
    if (!ReadExactly(raw, sizeof raw)) return false;
    if (!qarn::devlink::DecodeHeader(raw, message.header, nullptr)) return false;
    // The buffer is sized from the header's length before it is filled; a length of 0 gives an
    // empty payload and still succeeds.
    message.payload.assign(message.header.length, 0);
    return ReadExactly(message.payload.data(), message.payload.size());
}

// The byte count reported in b is separate from the payload's own length, so a test can make the
// two disagree.
void FakePeer::Complete(std::uint32_t id, std::uint32_t status, std::uint32_t bytes,
                        const std::vector<std::uint8_t> &payload) {
    qarn::devlink::Header header;
    header.type = static_cast<std::uint16_t>(qarn::devlink::MessageType::Completion);
    header.id = id;
    header.a = status;
    header.b = bytes;
    header.length = static_cast<std::uint32_t>(payload.size());
    SendHeader(header);
    SendRaw(payload.data(), payload.size());
}

void FakePeer::SendHeader(const qarn::devlink::Header &header) {
    std::uint8_t raw[qarn::devlink::kHeaderSize];
    qarn::devlink::EncodeHeader(header, raw);
    SendRaw(raw, sizeof raw);
}

void FakePeer::SendRaw(const void *bytes, std::size_t size) {
    const auto *at = static_cast<const std::uint8_t *>(bytes);
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a host that has closed would kill the test process with
        // SIGPIPE.
        const ssize_t sent = send(connection_, at, size, MSG_NOSIGNAL);
        if (sent <= 0) return;
        at += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

void FakePeer::Drop() {
    if (connection_ >= 0) close(connection_);
    // The -1 keeps the destructor from closing the same number twice.
    connection_ = -1;
}

// Data that still arrives is read and dropped until the end comes. A reset counts as an end too,
// since a peer that closes with unread data causes one.
bool FakePeer::SeesEndOfStream() {
    std::uint8_t byte;
    for (;;) {
        if (!WaitReadable(connection_)) return false;
        const ssize_t got = recv(connection_, &byte, 1, 0);
        if (got == 0) return true;
        if (got < 0) return errno == ECONNRESET;
    }
}

// Byte i is 0xA0 xor i: 0xA0, 0xA1 and so on, 0xB0 at index 16, repeating after 256 bytes.
std::vector<std::uint8_t> Sentinel(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0xA0 ^ i);
    return bytes;
}

// Takes ints so that tests can list plain numbers; only the low 8 bits of each are kept.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

}  // namespace kerneltest
