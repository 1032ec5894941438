// Host CPU of a paced stream read by the program's own read thread (AdcReadThread,
// driven as the run control drives it): 8 counter channels at a 120 kHz and at the top
// 400 kHz ADC rate. The reference, in the same round and against the same emulator, is
// the kernel layer alone: two reads of a block in flight on the module's handle, taken
// as they complete, nothing copied, no pause. getrusage covers this process only (every
// thread of it, the kernel layer's I/O thread too), not the emulator. Every sample the
// thread stored is checked after its run, the ends of every block of the reference. Paired rounds,
// the first of the two taking turns; CPU per million samples, min / median / max, and ours /
// reference. Usage: paced_cpu [SECONDS a stream, default 2 [ROUNDS, default 5]] Pinned to two
// cores: taskset -c 0,1 paced_cpu
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "acquisition/read_thread.h"
#include "bench/paired_rounds.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"

namespace {

constexpr int kChannels = 8;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Frame f holds (f mod 4096) - 2048 on every channel.
bool Continuous(const std::int16_t *samples, std::size_t count, std::uint64_t firstSample) {
    for (std::size_t i = 0; i < count; ++i)
        if (samples[i] != testsupport::CounterCode((firstSample + i) / kChannels)) return false;
    return true;
}

bool Configure(double rateKhz) {
    ADC_PARS_QARN block{};
    if (WQarnGET_CUR_ADC_PARS(pModule, &block) == 0) return false;
    block.ChannelsQuantity = kChannels;
    for (int k = 0; k < kChannels; ++k) block.ControlTable[k] = static_cast<WORD>(k);
    block.AdcRate = rateKhz;
    block.InterKadrDelay = 0.0;
    RatekHz = RunRatekHz = rateKhz;
    return WQarnFILL_ADC_PARS(pModule, &block) != 0;
}

// CPU seconds of one streamed run of `blocks` blocks through AdcReadThread.
double OurRun(std::uint16_t blocks, std::vector<std::int16_t> &data) {
    NDataBlock = blocks;
    GlobalPtr = data.data();
    ReadThreadErrorNumber = 0;
    IsReadThreadComplete = 0;
    StopCommandFlag = 0;
    BlocksDone = 0;
    const double cpu0 = CpuSeconds();
    DWORD tid = 0;
    HANDLE thread = CreateThread(nullptr, 8192, AdcReadThread, nullptr, 0, &tid);
    if (thread == nullptr) std::exit(1);
    // The run control's waiting side polls as often.
    while (IsReadThreadComplete == 0) Sleep(20);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    const double cpu = CpuSeconds() - cpu0;
    if (ReadThreadErrorNumber != 0 || !Continuous(data.data(), std::size_t(blocks) * DataStep, 0)) {
        std::fprintf(stderr, "the read thread failed (%u) or lost samples\n",
                     unsigned(ReadThreadErrorNumber));
        std::exit(1);
    }
    return cpu;
}

// CPU seconds of the same stream taken by the kernel layer alone.
double BareRun(std::uint16_t blocks) {
    const HANDLE device = WQarnGetModuleHandle(pModule);
    std::vector<std::int16_t> staging(2 * DataStep);
    OVERLAPPED overlapped[2] = {};
    for (OVERLAPPED &o : overlapped) o.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    auto queue = [&](int r) {
        const HANDLE event = overlapped[r].hEvent;
        overlapped[r] = OVERLAPPED{};
        overlapped[r].hEvent = event;
        ReadFile(device, staging.data() + r * DataStep, 2 * DataStep, nullptr, &overlapped[r]);
    };
    WQarnSTOP_ADC(pModule);
    const double cpu0 = CpuSeconds();
    queue(0);
    bool ok = WQarnSTART_ADC(pModule) != 0;
    for (unsigned i = 0; ok && i < blocks; ++i) {
        const int r = int(i % 2);
        if (i + 1 < blocks) queue(1 - r);
        DWORD bytes = 0;
        ok = WaitForSingleObject(overlapped[r].hEvent, 5000) == WAIT_OBJECT_0 &&
             GetOverlappedResult(device, &overlapped[r], &bytes, FALSE) && bytes == 2 * DataStep;
        // The ends of each block show a loss; a full check would be timed here.
        const std::int16_t *block = staging.data() + r * DataStep;
        const std::uint64_t first = std::uint64_t(i) * DataStep;
        ok = ok && Continuous(block, 1, first) &&
             Continuous(block + DataStep - 1, 1, first + DataStep - 1);
    }
    const double cpu = CpuSeconds() - cpu0;
    WQarnSTOP_ADC(pModule);
    CancelIo(device);
    for (OVERLAPPED &o : overlapped) CloseHandle(o.hEvent);
    if (!ok) {
        std::fprintf(stderr, "the bare stream failed or lost samples\n");
        std::exit(1);
    }
    return cpu;
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 2.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!(seconds > 0.0) || rounds < 5) {
        std::fprintf(stderr, "usage: paced_cpu [SECONDS > 0 [ROUNDS >= 5]]\n");
        return 2;
    }
    std::vector<std::string> args;
    for (int ch = 0; ch < kChannels; ++ch)
        args.insert(args.end(), {"--signal", std::to_string(ch) + ":counter"});
    testsupport::TempDir dir;
    setenv("ORVDEV_DIR", dir.path().c_str(), 1);
    testsupport::ExtraEmulator emulator(dir.path(), 0, args);  // untraced
    pModule = WQarnCreateInstance();
    if (!emulator.ready() || WQarnOpenOrvDevice(pModule, 0) == 0) {
        std::fprintf(stderr, "no emulator\n");
        return 1;
    }
    std::printf(
        "paced stream of %d counter channels, %.1f s a stream, %d paired rounds; host "
        "CPU per million samples, min / median / max\n",
        kChannels, seconds, rounds);
    for (double rateKhz : {120.0, 400.0}) {
        if (!Configure(rateKhz)) return 1;
        const auto blocks = static_cast<std::uint16_t>(seconds * rateKhz * 1000.0 / DataStep + 1);
        const double samples = double(blocks) * DataStep;
        std::vector<std::int16_t> data(std::size_t(blocks) * DataStep);
        bench::Pairs pairs;
        for (int round = 0; round < rounds; ++round) {
            double ours = 0.0, bare = 0.0;
            if (round % 2 == 0) {
                ours = OurRun(blocks, data);
                bare = BareRun(blocks);
            } else {
                bare = BareRun(blocks);
                ours = OurRun(blocks, data);
            }
            pairs.Add(ours / samples * 1e6, bare / samples * 1e6);
        }
        char name[48];
        std::snprintf(name, sizeof name, "read thread, %.0f kHz", rateKhz);
        bench::Print(name, "kernel layer alone", pairs, 1e3, "ms");
        // Of one core, over the stream's own time.
        const double share = bench::SpreadOf(pairs.ours).median * 1e-6 * rateKhz * 1000.0;
        std::printf("  ours: %.3f %% of one core while streaming (target: under 1 %%: %s)\n",
                    100.0 * share, share < 0.01 ? "met" : "NOT met");
    }
    WQarnReleaseOrvDevice(pModule);
    return 0;
}
