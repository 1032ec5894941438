// Host cost as the work grows: 1, 2, 4 and 8 emulated modules streamed at once, each
// through a module library handle of its own, 8 counter channels at the top rate, each
// read as the program's read thread reads (two requests of a block in flight, each block
// copied on, the thread's own pause after it) on a thread of its own. Per count: host
// CPU (this process, every thread) per million samples, and samples lost (from the
// emulators' traces). Paired rounds: each round streams every count once, in turns;
// the reference is one module in the same round, so ours / reference stays near 1 while
// the cost grows linearly.
// Usage: module_scaling [SECONDS a stream, default 2 [ROUNDS, default 5, at least 5]]
// Pinned to two cores: taskset -c 0,1 module_scaling
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>

#include "acquisition/read_thread.h"
#include "bench/paired_rounds.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"
#include "tests/support/trace_tools.h"

namespace {

constexpr int kModules = 8;
constexpr int kChannels = 8;
constexpr double kTopRateKhz = 400.0;
constexpr int kCounts[] = {1, 2, 4, 8};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Module {
    std::string trace;
    std::unique_ptr<testsupport::ExtraEmulator> emulator;
    QarnModuleInterface *handle = nullptr;
    std::vector<std::int16_t> data;
    bool ok = false;
};

bool Open(Module &m, int slot) {
    m.handle = WQarnCreateInstance();
    ADC_PARS_QARN block{};
    if (WQarnOpenOrvDevice(m.handle, WORD(slot)) == 0 ||
        WQarnGET_CUR_ADC_PARS(m.handle, &block) == 0)
        return false;
    block.ChannelsQuantity = kChannels;
    for (int k = 0; k < kChannels; ++k) block.ControlTable[k] = static_cast<WORD>(k);
    block.AdcRate = kTopRateKhz;
    block.InterKadrDelay = 0.0;
    return WQarnFILL_ADC_PARS(m.handle, &block) != 0;
}

// One streamed run, as AdcReadThread goes about it; true when every block came whole.
bool Stream(Module &m, unsigned blocks) {
    const HANDLE device = WQarnGetModuleHandle(m.handle);
    std::int16_t staging[2 * 8192];
    HANDLE events[2];
    OVERLAPPED overlapped[2];
    IO_REQUEST_ORVUSBAPI io[2];
    const DWORD timeOut = BlockTimeOut();
    const DWORD pause = BlockPause();
    for (int k = 0; k < 2; ++k) {
        events[k] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        overlapped[k] = OVERLAPPED{};
        overlapped[k].hEvent = events[k];
        io[k] = {staging + k * DataStep, DataStep, 0, &overlapped[k], timeOut};
    }
    auto take = [&](int r, unsigned block) {
        DWORD bytes = 0;
        if (WaitForSingleObject(events[r], timeOut) != WAIT_OBJECT_0 ||
            GetOverlappedResult(device, &overlapped[r], &bytes, FALSE) == FALSE ||
            bytes != 2 * DataStep)
            return false;
        std::memcpy(m.data.data() + std::size_t(block) * DataStep, staging + r * DataStep,
                    2 * DataStep);
        return true;
    };
    WQarnSTOP_ADC(m.handle);
    int r = 0;
    bool ok = WQarnReadData(m.handle, &io[0]) != 0 && WQarnSTART_ADC(m.handle) != 0;
    for (unsigned i = 1; ok && i < blocks; ++i) {
        r = 1 - r;
        ok = WQarnReadData(m.handle, &io[r]) != 0 && take(1 - r, i - 1);
        if (ok && i + 1 < blocks) Sleep(pause);
    }
    ok = ok && take(r, blocks - 1);
    WQarnSTOP_ADC(m.handle);
    CancelIo(device);
    for (HANDLE e : events) CloseHandle(e);
    return ok;
}

// Samples the module lost to its FIFO in the runs traced from line `from` on.
double Lost(const Module &m, std::size_t from) {
    std::vector<std::string> lines;
    std::FILE *f = std::fopen(m.trace.c_str(), "r");
    if (f == nullptr) return -1.0;
    char buffer[8192];
    double lost = 0.0;
    for (std::size_t n = 0; std::fgets(buffer, sizeof buffer, f) != nullptr; ++n) {
        const std::string line = buffer;
        if (n >= from && line.rfind("EVENT overflow", 0) == 0)
            lost += std::stod(testsupport::TraceField(line, "lost"));
    }
    std::fclose(f);
    return lost;
}

std::size_t TraceLength(const Module &m) {
    std::FILE *f = std::fopen(m.trace.c_str(), "r");
    if (f == nullptr) return 0;
    std::size_t n = 0;
    for (int c; (c = std::fgetc(f)) != EOF;) n += c == '\n';
    std::fclose(f);
    return n;
}

bool InOrder(const Module &m) {
    for (std::size_t s = 0; s < m.data.size(); ++s)
        if (m.data[s] != testsupport::CounterCode(s / kChannels)) return false;
    return true;
}

struct CountFigures {
    double cpuPerMillion = 0.0;  // seconds
    double lost = 0.0;
    bool inOrder = true;
};

CountFigures StreamAtOnce(std::vector<Module> &modules, int count, unsigned blocks) {
    std::vector<std::size_t> from;
    for (int k = 0; k < count; ++k) from.push_back(TraceLength(modules[k]));
    const double cpu0 = CpuSeconds();
    std::vector<std::thread> threads;
    for (int k = 0; k < count; ++k)
        threads.emplace_back([&, k] { modules[k].ok = Stream(modules[k], blocks); });
    for (std::thread &t : threads) t.join();
    const double cpu = CpuSeconds() - cpu0;
    CountFigures f;
    f.cpuPerMillion = cpu / (double(count) * blocks * DataStep) * 1e6;
    for (int k = 0; k < count; ++k) {
        f.lost += Lost(modules[k], from[k]);
        f.inOrder = f.inOrder && modules[k].ok && InOrder(modules[k]);
    }
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 2.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!(seconds > 0.0) || rounds < 5) {
        std::fprintf(stderr, "usage: module_scaling [SECONDS > 0 [ROUNDS >= 5]]\n");
        return 2;
    }
    testsupport::TempDir dir;
    setenv("ORVDEV_DIR", dir.path().c_str(), 1);
    std::vector<Module> modules(kModules);
    RatekHz = RunRatekHz = kTopRateKhz;
    const auto blocks = unsigned(seconds * kTopRateKhz * 1000.0 / DataStep) + 1;
    for (int k = 0; k < kModules; ++k) {
        Module &m = modules[k];
        m.trace = dir.file("trace" + std::to_string(k) + ".txt");
        std::vector<std::string> args = {"--trace", m.trace};
        for (int c = 0; c < kChannels; ++c)
            args.insert(args.end(), {"--signal", std::to_string(c) + ":counter"});
        m.emulator = std::make_unique<testsupport::ExtraEmulator>(dir.path(), k, args);
        m.data.assign(std::size_t(blocks) * DataStep, 0);
        if (!m.emulator->ready() || !Open(m, k)) {
            std::fprintf(stderr, "module %d did not open\n", k);
            return 1;
        }
    }

    std::vector<bench::Pairs> pairs(std::size(kCounts));
    std::vector<double> lost(std::size(kCounts), 0.0);
    bool inOrder = true;
    for (int round = 0; round < rounds; ++round) {
        CountFigures figures[std::size(kCounts)];
        // Each round starts at another count, so that no count always runs first.
        for (std::size_t j = 0; j < std::size(kCounts); ++j) {
            const std::size_t c = (j + std::size_t(round)) % std::size(kCounts);
            figures[c] = StreamAtOnce(modules, kCounts[c], blocks);
        }
        for (std::size_t c = 0; c < std::size(kCounts); ++c) {
            pairs[c].Add(figures[c].cpuPerMillion, figures[0].cpuPerMillion);
            lost[c] += figures[c].lost;
            inOrder = inOrder && figures[c].inOrder;
        }
    }
    for (Module &m : modules) WQarnReleaseOrvDevice(m.handle);

    std::printf(
        "modules streamed at once, %d channels at %.0f kHz each, %.1f s a stream, %d "
        "paired rounds; host CPU per million samples, min / median / max\n",
        kChannels, kTopRateKhz, seconds, rounds);
    for (std::size_t c = 0; c < std::size(kCounts); ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "%d module%s", kCounts[c], kCounts[c] > 1 ? "s" : "");
        bench::Print(name, "1 module", pairs[c], 1e3, "ms");
        std::printf("  samples lost over all rounds: %.0f\n", lost[c]);
    }
    cpu_set_t cores;
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof cores, &cores);
    std::printf("every sample of every module in order: %s (%d cores to run on)\n",
                inOrder ? "yes" : "NO", CPU_COUNT(&cores));
    return 0;
}
