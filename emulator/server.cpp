/*
 * Serves the host connections from one poll loop. Received bytes collect in a connection's inbox,
 * Handle cuts them into messages for Dispatch, and Pump completes queued reads as they fall due
 * and late answers when their time comes. Close only marks a connection as closed; Run erases it
 * at the end of the turn, so references held by callers further up stay valid in between. Work
 * that waits refers to its connection by id and looks it up again.
 */
#include "emulator/server.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "emulator/clock.h"

namespace qarn::emu {
namespace {

constexpr std::size_t kReceivePerWake = 1024 * 1024;  // then let the others have a turn
constexpr int kSendTimeoutSeconds = 2;                // a peer that does not read is dropped

// Sending blocks, and the whole loop with it, so the wait needs a bound. Receiving uses
// MSG_DONTWAIT and needs none.
void SetSendTimeout(int fd) {
    timeval tv{};
    tv.tv_sec = kSendTimeoutSeconds;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

Server::~Server() {
    // Close has already released the descriptors of closed connections, and their numbers may
    // since belong to something else.
    for (auto &[id, c] : connections_)
        if (c.open) close(c.fd);
}

// Returns true once the signal descriptor has an event, and false with `why` set when polling
// fails.
bool Server::Run(int listenFd, int signalFd, std::string *why) {
    std::vector<pollfd> fds;
    std::vector<std::uint32_t> ids;
    for (;;) {
        const std::int64_t now = MonotonicNs();
        // Due work goes first, so that WakeNs sees only what is still waiting.
        Pump(now);
        std::optional<std::int64_t> wake = WakeNs(now);
        timespec timeout{};
        if (wake) {
            // A moment already past becomes a wait of zero, as ppoll rejects a negative time. A
            // wait of 1,500,000,000 ns splits into 1 s and 500,000,000 ns.
            std::int64_t wait = std::max<std::int64_t>(0, *wake - now);
            timeout.tv_sec = wait / 1'000'000'000;
            timeout.tv_nsec = wait % 1'000'000'000;
        }
        fds.clear();
        ids.clear();
        fds.push_back({signalFd, POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        // The two lists run in step: ids[i] belongs to fds[i + 2], after the signal and listening
        // descriptors.
        for (auto &[id, c] : connections_) {
            fds.push_back({c.fd, POLLIN, 0});
            ids.push_back(id);
        }
        // With nothing due, the null timeout waits until a descriptor has an event.
        if (ppoll(fds.data(), fds.size(), wake ? &timeout : nullptr, nullptr) < 0) {
            if (errno == EINTR) continue;
            if (why != nullptr) *why = std::string("poll: ") + std::strerror(errno);
            return false;
        }
        if (fds[0].revents != 0) return true;
        if (fds[1].revents != 0) Accept(listenFd);
        // Goes by the ids polled, so connections accepted just now wait for the next turn.
        // Handling one connection can close another, for example through a pipe reset, hence the
        // fresh lookup and the test of `open`.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto it = connections_.find(ids[i]);
            if (fds[i + 2].revents != 0 && it != connections_.end() && it->second.open)
                Receive(it->second);
        }
        std::erase_if(connections_, [](const auto &entry) { return !entry.second.open; });
    }
}

// Takes all waiting peers. The loop ends only when accept4 fails, so listenFd has to be
// non-blocking.
void Server::Accept(int listenFd) {
    for (;;) {
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;  // none left, or the peer gave up already
        ucred cred{};
        socklen_t size = sizeof cred;
        // Only peers running under the emulator's effective user id are let in; a failed query
        // counts as a mismatch.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || cred.uid != geteuid()) {
            if (device_.trace.on()) device_.trace.Line("PEER-REFUSED uid=%u", unsigned(cred.uid));
            close(fd);
            continue;
        }
        Adopt(fd);
    }
}

// Takes ownership of fd, which Close or the destructor closes later. Ids come from a counter, not
// from the descriptor, whose number the system reuses.
std::uint32_t Server::Adopt(int fd) {
    SetSendTimeout(fd);
    Connection c;
    c.fd = fd;
    c.id = nextConnection_++;
    if (device_.trace.on()) device_.trace.Line("OPEN c=%u uid=%u", c.id, unsigned(geteuid()));
    const std::uint32_t id = c.id;
    connections_.emplace(id, std::move(c));
    return id;
}

// Feeds bytes in without a socket read and handles them as Receive does. False means the
// connection is unknown, was closed, or got closed by these bytes.
bool Server::Take(std::uint32_t conn, std::span<const std::uint8_t> bytes) {
    auto it = connections_.find(conn);
    if (it == connections_.end() || !it->second.open) return false;
    it->second.inbox.insert(it->second.inbox.end(), bytes.begin(), bytes.end());
    Handle(it->second);
    return it->second.open;
}

void Server::Receive(Connection &c) {
    std::size_t taken = 0;
    while (taken < kReceivePerWake) {
        ssize_t n = recv(c.fd, receiveBuffer_.data(), receiveBuffer_.size(), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            Close(c);
            return;
        }
        // Nothing more for now, or an interrupted call; whatever is left makes the next poll
        // return.
        if (n < 0) break;
        c.inbox.insert(c.inbox.end(), receiveBuffer_.begin(), receiveBuffer_.begin() + n);
        taken += static_cast<std::size_t>(n);
    }
    Handle(c);
}

// Every whole message in the inbox, in order; a partial one waits for its rest.
void Server::Handle(Connection &c) {
    std::size_t at = 0;
    while (c.open && c.inbox.size() - at >= qarn::devlink::kHeaderSize) {
        qarn::devlink::Header h;
        std::string why;
        if (!qarn::devlink::DecodeHeader(c.inbox.data() + at, h, &why)) {
            std::fprintf(stderr, "qarn_emulator: connection %u dropped: %s\n", c.id, why.c_str());
            Close(c);
            return;
        }
        // The header is known to be there, so the subtraction cannot wrap. With 100 bytes after a
        // header that announces 120, the message stays in the inbox, header included, and is
        // decoded again when more arrives.
        if (c.inbox.size() - at - qarn::devlink::kHeaderSize < h.length) break;
        const std::uint8_t *payload = c.inbox.data() + at + qarn::devlink::kHeaderSize;
        Dispatch(c, h, {payload, h.length});
        at += qarn::devlink::kHeaderSize + h.length;
    }
    // Handled messages are removed together at the end, because each payload handed to Dispatch
    // points into the inbox.
    if (c.open) c.inbox.erase(c.inbox.begin(), c.inbox.begin() + static_cast<std::ptrdiff_t>(at));
}

// Calling it again does nothing. The device is brought up to now before the reads are dropped,
// while they still count as queued.
void Server::Close(Connection &c) {
    if (!c.open) return;
    AdvanceDevice(device_, MonotonicNs());
    DropPending(c);
    // Traced first: a peer that sees the close finds the line.
    if (device_.trace.on()) device_.trace.Line("CLOSE c=%u", c.id);
    close(c.fd);
    c.open = false;
}

// A request can be waiting in three places: the pipe, the stalled list and late_. All three are
// cleared without sending completions, and the sum is returned for the trace.
std::size_t Server::DropPending(Connection &c) {
    std::size_t dropped = device_.pipe.DropConnection(c.id) + c.stalled.size();
    c.stalled.clear();
    dropped += std::erase_if(late_, [&](const LateCompletion &l) { return l.conn == c.id; });
    return dropped;
}

// Serves reads from the head of the queue until ServeHead has none to give, then the late answers
// in order of their due time.
void Server::Pump(std::int64_t nowNs) {
    AdvanceDevice(device_, nowNs);
    while (auto served = device_.pipe.ServeHead(device_.stream, scratch_)) {
        if (served->flushed > 0 && device_.trace.on())
            device_.trace.Line("EVENT overflow lost=%" PRIu64 " total=%" PRIu64, served->flushed,
                               device_.stream.lostTotal());
        auto it = connections_.find(served->read.conn);
        if (it == connections_.end() || !it->second.open) continue;
        Finish(it->second, served->read.id, Kind::Read, served->status, served->bytes,
               {scratch_.data(), served->bytes}, served->read.lateMs, nowNs);
    }
    while (!late_.empty()) {
        auto due = std::min_element(late_.begin(), late_.end(),
                                    [](const auto &a, const auto &b) { return a.dueNs < b.dueNs; });
        if (due->dueNs > nowNs) break;
        // Moved out and erased before completing, because Complete can close the connection and
        // DropPending then erases from late_. For the same reason the earliest entry is searched
        // for anew each time.
        LateCompletion l = std::move(*due);
        late_.erase(due);
        auto it = connections_.find(l.conn);
        if (it != connections_.end() && it->second.open)
            Complete(it->second, l.id, l.kind, l.status, l.bytes, l.data);
    }
}

// The earliest of the head read's due time, the stream's next check and the late answers; empty
// when none of them is set.
std::optional<std::int64_t> Server::WakeNs(std::int64_t nowNs) const {
    std::optional<std::int64_t> wake = device_.pipe.HeadDueNs(device_.stream);
    auto earliest = [&](std::optional<std::int64_t> t) {
        if (t && (!wake || *t < *wake)) wake = t;
    };
    earliest(device_.stream.NextCheckNs(nowNs));
    for (const LateCompletion &l : late_) earliest(l.dueNs);
    return wake;
}

// Sends header and data as one message and continues after partial sends. On false the peer may
// hold part of a completion, so the caller closes the connection.
bool Server::Send(Connection &c, std::uint32_t id, std::uint32_t status, std::uint32_t bytes,
                  std::span<const std::uint8_t> data) {
    qarn::devlink::Header h;
    h.type = static_cast<std::uint16_t>(qarn::devlink::MessageType::Completion);
    h.id = id;
    h.a = status;
    h.b = bytes;
    h.length = static_cast<std::uint32_t>(data.size());
    std::uint8_t header[qarn::devlink::kHeaderSize];
    qarn::devlink::EncodeHeader(h, header);
    iovec parts[2] = {{header, sizeof header},
                      {const_cast<std::uint8_t *>(data.data()), data.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = data.empty() ? 1 : 2;
    std::size_t left = sizeof header + data.size();
    while (left > 0) {
        ssize_t n = sendmsg(c.fd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // gone, or not reading within the send time-out
        left -= static_cast<std::size_t>(n);
        // Moves the parts past what was sent. If a send took the header and 30 of 100 data bytes,
        // the first turn uses up the header and steps to the data, and the second leaves 70.
        for (auto sent = static_cast<std::size_t>(n); sent > 0;) {
            iovec &part = message.msg_iov[0];
            std::size_t step = std::min(sent, part.iov_len);
            part.iov_base = static_cast<std::uint8_t *>(part.iov_base) + step;
            part.iov_len -= step;
            sent -= step;
            if (part.iov_len == 0 && message.msg_iovlen > 1) {
                ++message.msg_iov;
                --message.msg_iovlen;
            }
        }
    }
    return true;
}

}  // namespace qarn::emu
