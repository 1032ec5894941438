// Throughput of the wrapper, the kernel layer and the device link against an unpaced
// emulator, beside a raw Unix-socket pump of the same message size in the same run.
// Both keep two 16,384-byte transfers in flight. Prints samples per second.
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

// The pump: a server thread answers each request header with a header and a payload.
double PumpSamplesPerSecond(std::size_t blocks) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::exit(1);
    std::thread server([fd = fds[1], blocks] {
        std::vector<char> reply(kHeader + kBytes, 0x11);
        char request[kHeader];
        for (std::size_t i = 0; i < blocks; ++i)
            if (!ReadAll(fd, request, kHeader) || !WriteAll(fd, reply.data(), reply.size())) break;
    });
    std::vector<char> buffer(kHeader + kBytes);
    const char request[kHeader] = {};
    const auto start = Clock::now();
    bool ok = WriteAll(fds[0], request, kHeader) && WriteAll(fds[0], request, kHeader);
    for (std::size_t i = 0; ok && i < blocks; ++i) {
        ok = ReadAll(fds[0], buffer.data(), buffer.size());
        if (ok && i + 2 < blocks) ok = WriteAll(fds[0], request, kHeader);
    }
    const double seconds = Seconds(start);
    server.join();
    close(fds[0]);
    close(fds[1]);
    if (!ok) std::exit(1);
    return double(blocks * kBlock) / seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// Rounds alternate the two, so that a busy machine disturbs both alike; the best round
// of each is the least disturbed.
int main(int argc, char **argv) {
    const std::size_t blocks = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (blocks < 2 || rounds < 1) {
        std::fprintf(stderr, "usage: link_throughput [BLOCKS >= 2 [ROUNDS >= 1]]\n");
        return 2;
    }
    Link link;
    std::vector<double> wrapper, pump;
    for (int round = 0; round < rounds; ++round) {
        wrapper.push_back(WrapperSamplesPerSecond(link.module, blocks));
        pump.push_back(PumpSamplesPerSecond(blocks));
    }
    const double bestWrapper = *std::max_element(wrapper.begin(), wrapper.end());
    const double bestPump = *std::max_element(pump.begin(), pump.end());
    std::printf("%d rounds of %zu blocks of %zu samples, two in flight\n", rounds, blocks, kBlock);
    std::printf("wrapper + kernel + link: best %8.2f, median %8.2f million samples/s\n",
                bestWrapper / 1e6, Median(wrapper) / 1e6);
    std::printf("raw Unix-socket pump:    best %8.2f, median %8.2f million samples/s\n",
                bestPump / 1e6, Median(pump) / 1e6);
    std::printf("ratio of the best: %.2f (targets: at least 20 million samples/s and 0.5 of the "
                "pump: %s)\n",
                bestWrapper / bestPump,
                bestWrapper >= 20e6 && bestWrapper >= 0.5 * bestPump ? "met" : "NOT met");
    return 0;
}
