// Streaming through the kernel layer alone: 16,384-byte reads (8192 samples), two in
// flight, against an in-process peer that answers at once. What is left is the cost
// of the link and of the layer: framing, the I/O thread, the copy, the event.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "devlink/device_dir.h"
#include "devlink/device_link.h"
#include "platform/kernel/kernel.h"

namespace {

// A thread plays the device on a Unix socket while the benchmark thread keeps two overlapped reads
// going through the file API. Each pass queues one read, waits for the older one and copies its
// block out. The socket must be listening before the device is opened, and the peer is joined only
// after the device handle is closed, since its loop runs until receiving or sending fails.
constexpr DWORD kBlockBytes = 16384;

// A stream socket may hand over fewer bytes than asked, so this loops until the count is full. End
// of stream and an error both give false, even partway through.
bool ReadExactly(int fd, void *buffer, std::size_t size) {
    auto *at = static_cast<std::uint8_t *>(buffer);
    while (size > 0) {
        const ssize_t got = recv(fd, at, size, 0);
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool SendAll(int fd, const void *bytes, std::size_t size) {
    const auto *at = static_cast<const std::uint8_t *>(bytes);
    while (size > 0) {
        // With MSG_NOSIGNAL a closed peer shows up as a failed send instead of a SIGPIPE that
        // would end the process.
        const ssize_t sent = send(fd, at, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        at += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Answers every read in full, as fast as the socket takes it.
void UnpacedModule(int listener) {
    const int fd = accept(listener, nullptr, nullptr);
    // Header and payload share one buffer, sized for the reads issued below; only the header is
    // rewritten per reply.
    std::vector<std::uint8_t> block(qarn::devlink::kHeaderSize + kBlockBytes, 0x5A);
    std::uint8_t raw[qarn::devlink::kHeaderSize];
    qarn::devlink::Header request;
    while (ReadExactly(fd, raw, sizeof raw) && qarn::devlink::DecodeHeader(raw, request, nullptr)) {
        if (request.type != static_cast<std::uint16_t>(qarn::devlink::MessageType::Read)) continue;
        qarn::devlink::Header completion;
        completion.type = static_cast<std::uint16_t>(qarn::devlink::MessageType::Completion);
        completion.id = request.id;
        completion.b = completion.length = request.a;
        qarn::devlink::EncodeHeader(completion, block.data());
        if (!SendAll(fd, block.data(), qarn::devlink::kHeaderSize + request.a)) break;
    }
    close(fd);
}

void BM_StreamTwoInFlight(benchmark::State &state) {
    std::string dir = (std::filesystem::temp_directory_path() / "qarn-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return state.SkipWithError("mkdtemp failed");
    setenv("ORVDEV_DIR", dir.c_str(), 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = qarn::devlink::SocketPath(dir, "OrvDevUsb0");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(listener, 1);
    std::thread module(UnpacedModule, listener);

    HANDLE device = CreateFileA("\\\\.\\OrvDevUsb0", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    std::vector<std::int16_t> staging(2 * kBlockBytes / 2), data(kBlockBytes / 2);
    OVERLAPPED ov[2] = {};
    // Auto-reset events: a successful wait clears the event, so its slot can be issued again.
    for (auto &o : ov) o.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    auto issue = [&](int k) {
        ReadFile(device, staging.data() + k * (kBlockBytes / 2), kBlockBytes, nullptr, &ov[k]);
    };

    // Slot 0 is queued ahead, so the first pass issues slot 1 and waits on slot 0; the second
    // reissues slot 0, already copied out, and waits on slot 1.
    issue(0);
    int r = 0;
    std::int64_t blocks = 0;
    for (auto _ : state) {
        r = 1 - r;
        issue(r);
        if (WaitForSingleObject(ov[1 - r].hEvent, 2000) != WAIT_OBJECT_0) {
            state.SkipWithError("a read did not complete");
            break;
        }
        std::memcpy(data.data(), staging.data() + (1 - r) * (kBlockBytes / 2), kBlockBytes);
        benchmark::DoNotOptimize(data.data());
        ++blocks;
    }
    state.counters["samples/s"] = benchmark::Counter(
        static_cast<double>(blocks) * (kBlockBytes / 2), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(blocks * kBlockBytes);

    // One read is still outstanding when the loop ends, so it is cancelled while its buffer,
    // OVERLAPPED and event still exist.
    CancelIo(device);
    CloseHandle(device);
    for (auto &o : ov) CloseHandle(o.hEvent);
    module.join();
    close(listener);
    std::filesystem::remove_all(dir);
}

// Wall time, because much of the work happens off the benchmark thread.
BENCHMARK(BM_StreamTwoInFlight)->UseRealTime()->MinTime(1.0);

}  // namespace
