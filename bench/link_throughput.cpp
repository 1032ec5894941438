// Throughput of the wrapper, the kernel layer and the device link against an unpaced
// emulator, beside a raw Unix-socket pump of the same message size in the same run.
// Both sides keep two 16,384-byte transfers in flight, and both make every sample they
// send (the counter signal, little-endian) and check the first and last of each block.
// Paired rounds, the first of the two taking turns; prints samples per second of both
// and ours / pump, min / median / max over the rounds.
// Usage: link_throughput [BLOCKS, default 2000 [ROUNDS, default 7]]
// Pinned to two cores: taskset -c 0,1 link_throughput
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "bench/paired_rounds.h"
#include "tests/support/emulator_process.h"
#include "wrapper/qarn_wrapper.h"

namespace {

constexpr std::size_t kBlock = 8192;
constexpr std::size_t kBytes = kBlock * 2;
constexpr std::size_t kHeader = 24;  // a link header's size, for the pump's messages

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The module side: an untraced emulator (a trace line per request would be measured
// too) with one counter channel at the top rate, opened through the wrapper.
struct Link {
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::ExtraEmulator> emulator;
    QarnModuleInterface *module = nullptr;

    Link() {
        setenv("ORVDEV_DIR", dir.path().c_str(), 1);
        emulator = std::make_unique<testsupport::ExtraEmulator>(
            dir.path(), 0, std::vector<std::string>{"--unpaced", "--signal", "0:counter"});
        module = WQarnCreateInstance();
        ADC_PARS_QARN pars{};
        if (!emulator->ready() || !WQarnOpenOrvDevice(module, 0) ||
            !WQarnGET_CUR_ADC_PARS(module, &pars)) {
            std::fprintf(stderr, "no emulator\n");
            std::exit(1);
        }
        pars.ChannelsQuantity = 1;
        pars.ControlTable[0] = 0;
        pars.AdcRate = 400;
        pars.InterKadrDelay = 0;
        if (!WQarnFILL_ADC_PARS(module, &pars)) std::exit(1);
    }
    ~Link() { WQarnReleaseOrvDevice(module); }
};

// One streamed run through the wrapper, blocks taken strictly in turn.
double WrapperSamplesPerSecond(QarnModuleInterface *module, std::size_t blocks) {
    std::vector<std::int16_t> staging(2 * kBlock);
    HANDLE events[2];
    OVERLAPPED overlapped[2];
    IO_REQUEST_ORVUSBAPI io[2];
    auto queue = [&](int r) {
        overlapped[r] = OVERLAPPED{};
        overlapped[r].hEvent = events[r];
        io[r] = {staging.data() + r * kBlock, DWORD(kBlock), 0, &overlapped[r], 2000};
        return WQarnReadData(module, &io[r]) != 0;
    };
    for (HANDLE &e : events) e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const HANDLE device = WQarnGetModuleHandle(module);

    WQarnSTOP_ADC(module);
    const auto start = Clock::now();
    bool ok = queue(0) && WQarnSTART_ADC(module);
    std::uint64_t expected = 0;  // frame number of the next sample
    for (std::size_t i = 0; ok && i < blocks; ++i) {
        const int r = int(i % 2);
        if (i + 1 < blocks) ok = queue(1 - r);
        DWORD bytes = 0;
        ok = ok && WaitForSingleObject(events[r], io[r].TimeOut) == WAIT_OBJECT_0 &&
             GetOverlappedResult(device, &overlapped[r], &bytes, FALSE) && bytes == kBytes;
        // The first and last sample of each block are enough to see a loss.
        const std::int16_t *block = staging.data() + r * kBlock;
        ok = ok && block[0] == testsupport::CounterCode(expected) &&
             block[kBlock - 1] == testsupport::CounterCode(expected + kBlock - 1);
        expected += kBlock;
    }
    const double seconds = Seconds(start);
    WQarnSTOP_ADC(module);
    CancelIo(WQarnGetModuleHandle(module));
    for (HANDLE e : events) CloseHandle(e);
    if (!ok) {
        std::fprintf(stderr, "the wrapper run failed or lost samples\n");
        std::exit(1);
    }
    return double(blocks * kBlock) / seconds;
}

bool WriteAll(int fd, const void *data, std::size_t size) {
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool ReadAll(int fd, void *data, std::size_t size) {
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// The pump: a server thread answers each request header with a header and a block of
// counter samples made for it, as the emulator makes them.
double PumpSamplesPerSecond(std::size_t blocks) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::exit(1);
    std::thread server([fd = fds[1], blocks] {
        std::vector<unsigned char> reply(kHeader + kBytes, 0);
        char request[kHeader];
        std::uint64_t frame = 0;
        for (std::size_t i = 0; i < blocks; ++i) {
            if (!ReadAll(fd, request, kHeader)) break;
            unsigned char *out = reply.data() + kHeader;
            for (std::size_t k = 0; k < kBlock; ++k, ++frame) {
                const auto code = static_cast<std::uint16_t>(testsupport::CounterCode(frame));
                out[2 * k] = static_cast<unsigned char>(code & 0xFF);
                out[2 * k + 1] = static_cast<unsigned char>(code >> 8);
            }
            if (!WriteAll(fd, reply.data(), reply.size())) break;
        }
    });
    std::vector<char> buffer(kHeader + kBytes);
    const char request[kHeader] = {};
    const auto start = Clock::now();
    bool ok = WriteAll(fds[0], request, kHeader) && WriteAll(fds[0], request, kHeader);
    std::uint64_t expected = 0;
    for (std::size_t i = 0; ok && i < blocks; ++i) {
        ok = ReadAll(fds[0], buffer.data(), buffer.size());
        if (ok && i + 2 < blocks) ok = WriteAll(fds[0], request, kHeader);
        std::int16_t first = 0, last = 0;
        std::memcpy(&first, buffer.data() + kHeader, 2);
        std::memcpy(&last, buffer.data() + kHeader + kBytes - 2, 2);
        ok = ok && first == testsupport::CounterCode(expected) &&
             last == testsupport::CounterCode(expected + kBlock - 1);
        expected += kBlock;
    }
    const double seconds = Seconds(start);
    server.join();
    close(fds[0]);
    close(fds[1]);
    if (!ok) {
        std::fprintf(stderr, "the pump failed\n");
        std::exit(1);
    }
    return double(blocks * kBlock) / seconds;
}

}  // namespace

int main(int argc, char **argv) {
    const std::size_t blocks = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    if (blocks < 2 || rounds < 5) {
        std::fprintf(stderr, "usage: link_throughput [BLOCKS >= 2 [ROUNDS >= 5]]\n");
        return 2;
    }
    Link link;
    WrapperSamplesPerSecond(link.module, blocks / 10 + 2);  // connections and pages warmed
    PumpSamplesPerSecond(blocks / 10 + 2);
    bench::Pairs pairs;
    for (int round = 0; round < rounds; ++round) {
        double ours = 0.0, pump = 0.0;
        if (round % 2 == 0) {
            ours = WrapperSamplesPerSecond(link.module, blocks);
            pump = PumpSamplesPerSecond(blocks);
        } else {
            pump = PumpSamplesPerSecond(blocks);
            ours = WrapperSamplesPerSecond(link.module, blocks);
        }
        pairs.Add(ours, pump);
    }
    std::printf(
        "%d paired rounds of %zu blocks of %zu samples, two in flight; min / median / max\n",
        rounds, blocks, kBlock);
    bench::Print("wrapper + kernel + link", "raw Unix-socket pump", pairs, 1e-6, "MS/s");
    const double median = bench::SpreadOf(pairs.Ratios()).median;
    const double oursMedian = bench::SpreadOf(pairs.ours).median;
    std::printf("targets: at least 20 million samples/s and 0.5 x the pump (median ratio): %s\n",
                oursMedian >= 20e6 && median >= 0.5 ? "met" : "NOT met");
    return 0;
}
