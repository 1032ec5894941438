// The program in loop mode for a long time against an emulator whose inputs count
// (offscreen): every pass's block is checked frame by frame, and the process's memory and
// open descriptors are sampled once a minute.
// Target for 30 minutes: nothing lost, resident memory growing less than 2 MB after the
// first minute, descriptors flat.
// Usage: soak [SECONDS (1800)] [CHANNELS (8)] [POINTS (1000)] [VIEW]
// VIEW: waveform (the default), channels (all channels at once), spectrum or histogram.
#include <dirent.h>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "acquisition/run_control.h"
#include "bench/program_start.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"

namespace {

struct Usage {
    double seconds = 0.0;
    long rssKb = 0;
    long anonKb = 0;
    int descriptors = 0;
};

long StatusKb(const std::string &key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

int OpenDescriptors() {
    DIR *dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int n = 0;
    while (const dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.') ++n;
    closedir(dir);
    return n - 1;  // the directory's own
}

Usage Sample(const QElapsedTimer &clock) {
    return {clock.nsecsElapsed() / 1e9, StatusKb("VmRSS"), StatusKb("RssAnon"), OpenDescriptors()};
}

struct Tally {
    unsigned passes = 0;     // passes that ended
    unsigned checked = 0;    // of them, whose block was checked
    unsigned failed = 0;     // ended red
    unsigned unchecked = 0;  // ended while another check was due (never expected)
    unsigned long long samples = 0;
    unsigned long long lostFrames = 0;  // frames the counter skipped
    unsigned long long wrong = 0;       // samples of a frame not matching its first channel
};

// The counter restarts at every stream, so frame i of each pass reads CounterCode(i) on
// every channel. A jump forward is frames lost (modulo the counter's 4096).
void CheckBlock(int channels, int points, Tally &t) {
    if (DataOn == 0 || DataNch != channels || DataNPoints != points) {
        t.wrong += static_cast<unsigned long long>(channels) * points;
        return;
    }
    unsigned long long expected = 0;
    for (int i = 0; i < points; ++i) {
        const std::int16_t first = Data[i * channels];
        const std::int16_t want = testsupport::CounterCode(expected);
        if (first != want) t.lostFrames += static_cast<unsigned>((first - want + 4096) % 4096);
        expected = static_cast<unsigned long long>(first + 2048) + 1;
        for (int k = 1; k < channels; ++k)
            if (Data[i * channels + k] != first) ++t.wrong;
    }
    t.samples += static_cast<unsigned long long>(channels) * points;
    ++t.checked;
}

void Print(const char *when, const Usage &u, unsigned passes) {
    std::printf("%-8s %7.1f s  passes %7u  RSS %7ld kB  anonymous %7ld kB  descriptors %3d\n", when,
                u.seconds, passes, u.rssKb, u.anonKb, u.descriptors);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1800.0;
    const int channels = argc > 2 ? std::atoi(argv[2]) : 8;
    const int points = argc > 3 ? std::atoi(argv[3]) : 1000;
    const std::string view = argc > 4 ? argv[4] : "waveform";
    const int graphType = view == "spectrum" ? 1 : view == "histogram" ? 2 : 0;
    if (seconds <= 0 || channels < 1 || channels > 8 || points < 1 || points > 200000 ||
        (graphType == 0 && view != "waveform" && view != "channels")) {
        std::fprintf(stderr,
                     "usage: soak [SECONDS] [CHANNELS 1..8] [POINTS 1..200000] "
                     "[waveform|channels|spectrum|histogram]\n");
        return 2;
    }
    testsupport::EmulatorProcess emulator(bench::CounterSignals(8));
    if (!emulator.ready()) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }
    if (!bench::StartTheProgram()) return 1;
    for (int i = 0; i < 8; ++i) {
        ChannelOn[i] = i < channels ? 1 : 0;
        ChannelArrayGain[i] = 0;
    }
    NPoints = points;
    RatekHz = 120.0;
    GraphType = graphType;
    AllChanDraw = view == "channels" ? 1 : 0;

    QElapsedTimer clock;
    clock.start();
    Tally tally;
    const Usage start = Sample(clock);
    Usage firstMinute = start;
    bool pastFirstMinute = false;
    Print("start", start, 0);

    // Each pass ends with the loop counter shown; the event loop idles between ticks,
    // so this sees every one.
    unsigned seen = 0;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (LoopsN == seen) return;
        const unsigned ended = LoopsN - seen;
        seen = LoopsN;
        tally.passes += ended;
        tally.unchecked += ended - 1;
        int status = 0;
        GetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, &status);
        if (status != kColorGreen)
            ++tally.failed;
        else
            CheckBlock(channels, points, tally);
    });
    check.start(1);
    QTimer minute;
    QObject::connect(&minute, &QTimer::timeout, [&] {
        const Usage now = Sample(clock);
        if (!pastFirstMinute) {
            firstMinute = now;
            pastFirstMinute = true;
        }
        Print("", now, tally.passes);
    });
    minute.start(60000);
    QTimer::singleShot(static_cast<int>(seconds * 1000), [] { QuitUserInterface(0); });

    SoftLoop = 1;
    RunType = 1;
    LoopsN = 0;
    RunMode = 1;
    RunUserInterface();
    RunMode = 0;
    const Usage end = Sample(clock);
    Print("end", end, tally.passes);
    CloseQarn();

    std::printf("\nsoak of %.0f s, %d channels x %d points of the counter, looped, %s view:\n",
                end.seconds, channels, points, view.c_str());
    std::printf("  passes %u, checked %u, failed %u, not checked %u\n", tally.passes, tally.checked,
                tally.failed, tally.unchecked);
    std::printf("  samples checked %llu, frames lost %llu, samples out of step %llu\n",
                tally.samples, tally.lostFrames, tally.wrong);
    std::printf(
        "  RSS start %ld kB, after the first minute %ld kB, end %ld kB: growth after the "
        "first minute %+ld kB\n",
        start.rssKb, firstMinute.rssKb, end.rssKb, end.rssKb - firstMinute.rssKb);
    std::printf("  anonymous start %ld kB, after the first minute %ld kB, end %ld kB\n",
                start.anonKb, firstMinute.anonKb, end.anonKb);
    std::printf("  descriptors start %d, after the first minute %d, end %d\n", start.descriptors,
                firstMinute.descriptors, end.descriptors);
    return 0;
}
