// Bytes as the emulator receives them on a connection. The first byte picks faults to
// inject and how the rest is cut into arrivals; the rest is what the host sends. The
// emulator must never crash, and everything it sends back must be a well-formed
// completion of a request it was sent, fitting that request. With no faults, a
// connection it kept open still answers a request afterwards.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "devlink/device_link.h"
#include "devlink/module_commands.h"
#include "emulator/clock.h"
#include "emulator/device.h"
#include "emulator/faults.h"
#include "emulator/options.h"
#include "emulator/server.h"

namespace {

namespace dl = qarn::devlink;
using Bytes = std::vector<std::uint8_t>;

const std::vector<std::vector<std::string>> kFaultSets = {
    {},
    {"--fault", "refuse:ctl,after=2"},
    {"--fault", "stall:read", "--fault", "stall:write,times=1"},
    {"--fault", "short:read", "--fault", "short:ctl", "--fault", "short:write"},
    {"--fault", "late:ctl:1", "--fault", "late:read:1"},
    {"--fault", "drop,after=1"},
    {"--fault", "name:FUZZ", "--fault", "refuse:fill-pars", "--fault", "stall:start,times=1"},
    {"--loopback-ttl", "--fault", "refuse:pipe-reset,times=1", "--fault", "late:write:2"},
};

// What the host asked, by id: the most a completion of it may carry, and what of the
// bytes it reports it must bring.
struct Asked {
    std::map<std::uint32_t, std::uint32_t> most;
    std::map<std::uint32_t, dl::CompletionPayload> rule;
    bool broken = false;  // a header the emulator refuses: it closes the connection there
    bool whole = true;    // the bytes end with a whole message
};

// Follows the bytes sent the way the emulator frames them.
void Record(const Bytes &sent, Asked &asked) {
    std::size_t at = 0;
    while (!asked.broken && sent.size() - at >= dl::kHeaderSize) {
        dl::Header h;
        if (!dl::DecodeHeader(sent.data() + at, h, nullptr)) {
            asked.broken = true;
            return;
        }
        if (sent.size() - at - dl::kHeaderSize < h.length) break;
        std::uint32_t most = 0;
        dl::CompletionPayload rule = dl::CompletionPayload::NoneOrAll;
        switch (static_cast<dl::MessageType>(h.type)) {
            case dl::MessageType::Control:
                most = h.length - h.b;
                rule = dl::ControlPayload(h.a, sent.data() + at + dl::kHeaderSize, h.b);
                break;
            case dl::MessageType::Read:
                most = h.a;
                rule = dl::CompletionPayload::All;
                break;
            case dl::MessageType::Write:
                most = h.length;
                rule = dl::CompletionPayload::None;
                break;
            case dl::MessageType::Cancel:
                break;
            case dl::MessageType::Completion:
                asked.broken = true;  // no host sends one: the emulator closes there
                return;
        }
        if (h.id != 0) {
            asked.most[h.id] = std::max(asked.most[h.id], most);
            // An id the bytes reuse for a request of another kind: either rule may apply.
            const auto known = asked.rule.try_emplace(h.id, rule).first;
            if (known->second != rule) known->second = dl::CompletionPayload::NoneOrAll;
        }
        at += dl::kHeaderSize + h.length;
    }
    asked.whole = at == sent.size();
}

// Reads what has arrived and checks each whole completion; the ids completed.
void Drain(int fd, Bytes &inbox, const Asked &asked, std::vector<std::uint32_t> &done,
           Bytes *lastData) {
    std::uint8_t buffer[65536];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        inbox.insert(inbox.end(), buffer, buffer + n);
    std::size_t at = 0;
    while (inbox.size() - at >= dl::kHeaderSize) {
        dl::Header h;
        if (!dl::DecodeHeader(inbox.data() + at, h, nullptr)) std::abort();
        if (h.type != static_cast<std::uint16_t>(dl::MessageType::Completion)) std::abort();
        if (inbox.size() - at - dl::kHeaderSize < h.length) break;
        const auto asking = asked.most.find(h.id);
        if (asking == asked.most.end()) std::abort();  // a completion of nothing asked
        if (!dl::CompletionFits(h, asking->second, asked.rule.at(h.id), nullptr)) std::abort();
        done.push_back(h.id);
        if (lastData != nullptr)
            lastData->assign(
                inbox.begin() + static_cast<std::ptrdiff_t>(at + dl::kHeaderSize),
                inbox.begin() + static_cast<std::ptrdiff_t>(at + dl::kHeaderSize + h.length));
        at += dl::kHeaderSize + h.length;
    }
    inbox.erase(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes MemoryRequest(std::uint32_t id) {
    // Direction, Request, Value (the address), Index: two bytes of memory from address 0.
    const Bytes in = {qarn::kToHost, 0, qarn::kCmdGetArray, 0, 0, 0, 0, 0};
    dl::Header h;
    h.type = static_cast<std::uint16_t>(dl::MessageType::Control);
    h.id = id;
    h.a = qarn::CTL_DEVICE_REQUEST;
    h.b = static_cast<std::uint32_t>(in.size());
    h.length = h.b + 2;
    Bytes message(dl::kHeaderSize);
    dl::EncodeHeader(h, message.data());
    message.insert(message.end(), in.begin(), in.end());
    message.insert(message.end(), {0, 0});
    return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t set = data[0] % kFaultSets.size();
    const std::size_t piece = 1 + (data[0] >> 3) * 7;  // bytes per arrival, 1..218
    qarn::emu::Options options;
    if (qarn::emu::ParseOptions(kFaultSets[set], options, nullptr) != qarn::emu::ParseResult::Run)
        std::abort();
    qarn::emu::Trace trace;
    if (!trace.Open("/dev/null", nullptr)) return 0;
    qarn::emu::Faults faults(options.faults);
    qarn::emu::Device device(options, trace, qarn::emu::MonotonicNs());
    qarn::emu::Server server(device, faults);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    // Room for everything one arrival can bring back, so that no send waits.
    const int room = 1 << 20;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    const std::uint32_t conn = server.Adopt(pair[0]);

    const Bytes sent(data + 1, data + size);
    Asked asked;
    Record(sent, asked);
    Bytes inbox;
    std::vector<std::uint32_t> done;
    bool open = true;
    for (std::size_t at = 0; open && at < sent.size(); at += piece) {
        const std::size_t n = std::min(piece, sent.size() - at);
        open = server.Take(conn, std::span(sent).subspan(at, n));
        server.Pump(qarn::emu::MonotonicNs());
        Drain(pair[1], inbox, asked, done, nullptr);
    }
    // A refused header or a completion from the host closes the connection, and only
    // that does when nothing is injected.
    if (set == 0 && asked.broken == open) std::abort();
    if (set == 0 && open && asked.whole) {
        asked.most[0xFFFFFFF0u] = 2;
        asked.rule[0xFFFFFFF0u] = dl::CompletionPayload::All;
        Bytes answer;
        done.clear();
        server.Take(conn, MemoryRequest(0xFFFFFFF0u));
        Drain(pair[1], inbox, asked, done, &answer);
        if (std::find(done.begin(), done.end(), 0xFFFFFFF0u) == done.end()) std::abort();
        if (answer != Bytes({3, 4})) std::abort();
    }
    close(pair[1]);
    return 0;
}
