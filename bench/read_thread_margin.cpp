// Whether the program's read thread keeps ahead of the module: the largest run of 8
// counter channels at the top rate, read by AdcReadThread itself (driven as the run
// control drives it), against a traced emulator. From the trace, per run: the share of
// blocks whose next request was queued while the block was still being filled, the
// FIFO's peak fill, samples lost; and whether every sample arrived in order.
// Usage: read_thread_margin [RUNS, default 7]; pinned: taskset -c 0,1 read_thread_margin
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "acquisition/read_thread.h"
#include "bench/paired_rounds.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"
#include "tests/support/trace_tools.h"

namespace {

constexpr int kChannels = 8;
constexpr double kTopRateKhz = 400.0;
// The largest 8-channel block whose transfer fits Data: 124,927 frames.
constexpr std::uint16_t kBlocks = 124927 * kChannels / 8192 + 1;
constexpr double kFifoSamples = 65536.0;

struct RunFigures {
    double queuedAhead = 0.0;  // share of blocks, 0..1
    double fifoPeak = 0.0;     // share of the FIFO, 0..1
    double lost = 0.0;         // samples
    bool inOrder = false;
    bool ok = false;
};

bool OpenModule() {
    pModule = WQarnCreateInstance();
    ADC_PARS_QARN block{};
    if (WQarnOpenOrvDevice(pModule, 0) == 0 || WQarnGET_CUR_ADC_PARS(pModule, &block) == 0)
        return false;
    block.ChannelsQuantity = kChannels;
    for (int k = 0; k < kChannels; ++k) block.ControlTable[k] = static_cast<WORD>(k);
    block.AdcRate = kTopRateKhz;
    block.InterKadrDelay = 0.0;
    RatekHz = RunRatekHz = kTopRateKhz;
    return WQarnFILL_ADC_PARS(pModule, &block) != 0;
}

// As the run control starts it and waits for it.
bool RunThread(std::vector<std::int16_t> &data) {
    data.assign(std::size_t(kBlocks) * DataStep, 0);
    NDataBlock = kBlocks;
    GlobalPtr = data.data();
    ReadThreadErrorNumber = 0;
    IsReadThreadComplete = 0;
    StopCommandFlag = 0;
    BlocksDone = 0;
    DWORD tid = 0;
    HANDLE thread = CreateThread(nullptr, 8192, AdcReadThread, nullptr, 0, &tid);
    if (thread == nullptr) return false;
    while (IsReadThreadComplete == 0) Sleep(20);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return ReadThreadErrorNumber == 0;
}

RunFigures Measure(const std::vector<std::string> &trace, std::size_t from,
                   const std::vector<std::int16_t> &data, bool ran) {
    RunFigures f;
    int reads = 0;
    int ahead = 0;
    for (std::size_t i = from; i < trace.size(); ++i) {
        const std::string &line = trace[i];
        if (line.rfind("READ ", 0) == 0 && testsupport::TraceField(line, "len") == "16384") {
            // The first request is queued before the start, with nothing ahead of it.
            if (reads++ > 0) ahead += std::stoull(testsupport::TraceField(line, "queued")) > 0;
        } else if (line.rfind("EVENT overflow", 0) == 0) {
            f.lost += std::stod(testsupport::TraceField(line, "lost"));
        } else if (line.rfind("EVENT stop", 0) == 0 && reads > 0) {
            f.fifoPeak = std::stod(testsupport::TraceField(line, "fifo-peak")) / kFifoSamples;
        }
    }
    f.queuedAhead = reads > 1 ? double(ahead) / (reads - 1) : 0.0;
    f.inOrder = ran;
    for (std::size_t s = 0; f.inOrder && s < data.size(); ++s)
        f.inOrder = data[s] == testsupport::CounterCode(s / kChannels);
    f.ok = ran && reads == kBlocks;
    return f;
}

void PrintSpread(const char *what, std::vector<double> v, double scale, const char *unit,
                 const char *target) {
    const bench::Spread s = bench::SpreadOf(std::move(v));
    std::printf("  %-44s %8.2f %8.2f %8.2f %-3s (%s)\n", what, s.min * scale, s.median * scale,
                s.max * scale, unit, target);
}

}  // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    if (runs < 1) {
        std::fprintf(stderr, "usage: read_thread_margin [RUNS >= 1]\n");
        return 2;
    }
    std::vector<std::string> args;
    for (int c = 0; c < kChannels; ++c)
        args.insert(args.end(), {"--signal", std::to_string(c) + ":counter"});
    testsupport::EmulatorProcess emulator(args);
    if (!emulator.ready() || !OpenModule()) {
        std::fprintf(stderr, "no emulator\n");
        return 1;
    }
    std::vector<double> ahead, peak, lost;
    bool allInOrder = true;
    std::vector<std::int16_t> data;
    for (int r = 0; r < runs; ++r) {
        const std::size_t from = emulator.trace().size();
        const bool ran = RunThread(data);
        const RunFigures f = Measure(emulator.trace(), from, data, ran);
        if (!f.ok) {
            std::fprintf(stderr, "run %d failed (error %u)\n", r, unsigned(ReadThreadErrorNumber));
            return 1;
        }
        ahead.push_back(f.queuedAhead);
        peak.push_back(f.fifoPeak);
        lost.push_back(f.lost);
        allInOrder = allInOrder && f.inOrder;
    }
    WQarnReleaseOrvDevice(pModule);

    std::printf(
        "read thread, %d channels at %.0f kHz, %u blocks of %u samples, %d runs; "
        "min / median / max\n",
        kChannels, kTopRateKhz, unsigned(kBlocks), unsigned(DataStep), runs);
    PrintSpread("next request queued while the block filled", ahead, 100.0, "%", "target >= 99 %");
    PrintSpread("FIFO peak fill, of 65,536 samples", peak, 100.0, "%", "target < 10 %");
    PrintSpread("samples lost", lost, 1.0, "", "target 0");
    std::printf("  every sample in order: %s\n", allInOrder ? "yes" : "NO");
    return allInOrder ? 0 : 1;
}
