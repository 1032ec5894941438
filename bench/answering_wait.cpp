// How well the window answers while a short pass waits for its start condition: the
// longest gap between two processed user-interface events (a 1 ms probe timer) while one
// pass of 1,000 points waits SECONDS for a digital condition that another client of the
// emulator meets at the end; beside it, in the same round, the same probe while the event
// loop idles as long (the reference). Paired rounds; min/median/max of both and of their
// ratio.
// Usage: answering_wait [SECONDS per wait, default 5 [ROUNDS, default 5, at least 5]]
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "acquisition/run_control.h"
#include "bench/program_start.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"

namespace {

// The longest gap between probe events while `body` runs, in milliseconds.
template <typename Body>
double LongestGap(Body body) {
    std::vector<std::int64_t> events;
    events.reserve(100000);
    QElapsedTimer clock;
    clock.start();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] { events.push_back(clock.nsecsElapsed()); });
    probe.start(1);
    body();
    probe.stop();
    std::int64_t gap = 0;
    for (std::size_t i = 1; i < events.size(); ++i) gap = std::max(gap, events[i] - events[i - 1]);
    return gap / 1e6;
}

// Meets the digital condition after `ms`, from a client of its own.
std::thread MeetConditionAfter(int ms) {
    return std::thread([ms] {
        QarnModuleInterface *other = WQarnCreateInstance();
        WQarnOpenOrvDevice(other, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        WQarnTTL_OUT(other, 0x01);
        WQarnReleaseOrvDevice(other);
    });
}

void LowerTheLines() {
    QarnModuleInterface *other = WQarnCreateInstance();
    WQarnOpenOrvDevice(other, 0);
    WQarnTTL_OUT(other, 0x00);
    WQarnReleaseOrvDevice(other);
}

struct Figures {
    double min, median, max;
};

Figures Spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int waitMs = static_cast<int>(seconds * 1000);
    testsupport::EmulatorProcess emulator({"--loopback-ttl", "--signal", "0:counter"});
    if (!emulator.ready() || waitMs <= 0 || rounds < 5) {
        std::fprintf(stderr, "the emulator did not start, or a bad argument\n");
        return 1;
    }
    if (!bench::StartTheProgram()) return 1;
    for (int i = 0; i < 8; ++i) ChannelOn[i] = i == 0 ? 1 : 0;
    NPoints = 1000;
    RatekHz = 120.0;

    std::vector<double> idle, waiting, ratio;
    bool allGreen = true;
    for (int round = 0; round < rounds; ++round) {
        const double reference = LongestGap([waitMs] {
            QTimer::singleShot(waitMs, [] { QuitUserInterface(0); });
            RunUserInterface();
        });
        LowerTheLines();
        SynchroMode = 1;
        SynchroTtlMask = 0x01;
        SynchroTtlMode = 0;
        std::thread mover = MeetConditionAfter(waitMs);
        const double pass = LongestGap([] { RunSoft(); });
        mover.join();
        SynchroMode = 0;
        int status = 0;
        GetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, &status);
        allGreen = allGreen && status == kColorGreen;
        idle.push_back(reference);
        waiting.push_back(pass);
        ratio.push_back(pass / reference);
    }
    const Figures w = Spread(waiting), r = Spread(idle), q = Spread(ratio);
    std::printf("short pass of 1000 points waiting %.1f s for its start condition, %d rounds:\n",
                seconds, rounds);
    std::printf(
        "  longest gap between processed UI events while it waits: min %.1f, median %.1f, "
        "max %.1f ms (target under 50 ms)\n",
        w.min, w.median, w.max);
    std::printf(
        "  the same with the event loop idle (reference): min %.1f, median %.1f, max %.1f ms\n",
        r.min, r.median, r.max);
    std::printf("  ratio waiting / idle: min %.2f, median %.2f, max %.2f\n", q.min, q.median,
                q.max);
    std::printf("  every pass ended green: %s\n", allGreen ? "yes" : "NO");
    CloseQarn();
    return 0;
}
