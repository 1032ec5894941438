// Whole runs of the program against the emulator (offscreen), with the figures printed:
//  - looped streaming of 1,000 points on one channel: passes per second against the
//    timer's interval, and the time one pass takes;
//  - a large run of 8 channels at the emulator's top rate: wall time against the ideal
//    (samples / rate), CPU time of the program, the longest gap between two processed
//    user-interface events, and whether every sample arrived.
// Usage: acquisition_run [SECONDS of looped streaming, default 5]
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

#include "acquisition/run_control.h"
#include "bench/program_start.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"

namespace {

constexpr int kTimer = 126;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Channels(int count, int points) {
    for (int i = 0; i < 8; ++i) {
        ChannelOn[i] = i < count ? 1 : 0;
        ChannelArrayGain[i] = 0;
    }
    NPoints = points;
}

void LoopedStreaming(double seconds) {
    Channels(1, 1000);
    RatekHz = 120.0;
    double interval = 0.0;
    GetCtrlAttribute(ManualPanelHandle, kTimer, ATTR_INTERVAL, &interval);

    std::vector<double> passMs;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer clock;
        clock.start();
        RunSoft();
        passMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(passMs.begin(), passMs.end());

    SoftLoop = 1;
    RunMode = 1;
    RunType = 1;
    LoopsN = 0;
    QTimer::singleShot(static_cast<int>(seconds * 1000), [] { QuitUserInterface(0); });
    QElapsedTimer clock;
    clock.start();
    RunUserInterface();
    const double elapsed = clock.nsecsElapsed() / 1e9;
    RunMode = 0;
    SoftLoop = 0;
    std::printf("looped streaming, 1 channel x 1000 points at 120 kHz:\n");
    std::printf("  one pass: median %.2f ms (min %.2f, max %.2f)\n", passMs[passMs.size() / 2],
                passMs.front(), passMs.back());
    std::printf("  %u passes in %.2f s = %.2f passes/s; the timer ticks every %.3f s (%.2f/s)\n",
                LoopsN, elapsed, LoopsN / elapsed, interval, 1.0 / interval);
}

bool EveryFrameCounts(int points, int channels) {
    for (int i = 0; i < points; ++i)
        for (int k = 0; k < channels; ++k)
            if (Data[i * channels + k] != testsupport::CounterCode(i)) return false;
    return true;
}

void LargeRun() {
    // The largest 8-channel block whose transfer fits Data (the last block is whole).
    const int points = 124927;
    Channels(8, points);
    RatekHz = 400.0;

    std::vector<std::int64_t> events;
    events.reserve(10000);
    QElapsedTimer clock;
    clock.start();
    QTimer probe;
    // Only while the run waits for its read thread: the configuration before and the
    // redraw after are the user's wait for the result, not a frozen panel.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (AcquisitionBusy != 0) events.push_back(clock.nsecsElapsed());
    });
    probe.start(0);
    const double cpu0 = CpuSeconds();
    RunSoft();
    const double wall = clock.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    probe.stop();

    std::int64_t gap = 0;
    for (std::size_t i = 1; i < events.size(); ++i) gap = std::max(gap, events[i] - events[i - 1]);
    const double samples = 8.0 * points;
    const double ideal = samples / (RealRate * 8 * 1000.0);
    int status = 0;
    GetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, &status);
    std::printf("large run, 8 channels x %d points at %.1f kHz (read back):\n", points, RealRate * 8);
    std::printf("  wall %.3f s against the ideal %.3f s (limit %.3f s: 5 %% + 300 ms)\n", wall, ideal,
                ideal * 1.05 + 0.3);
    std::printf("  program CPU %.3f s (%.1f %% of the wall time)\n", cpu, 100.0 * cpu / wall);
    std::printf("  longest gap between processed UI events while it ran: %.1f ms (%zu events)\n",
                gap / 1e6, events.size());
    std::printf("  status %s, every sample in order: %s\n", status == kColorGreen ? "green" : "red",
                status == kColorGreen && EveryFrameCounts(points, 8) ? "yes" : "NO");
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    testsupport::EmulatorProcess emulator(bench::CounterSignals(8));
    if (!emulator.ready()) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }
    if (!bench::StartTheProgram()) return 1;
    LoopedStreaming(seconds);
    LargeRun();
    CloseQarn();
    return 0;
}
