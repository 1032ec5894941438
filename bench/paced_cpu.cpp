// Host CPU time of a paced stream: 8 counter channels at a 120 kHz ADC rate, read as
// the program's read thread does (two requests in flight, 20 ms pause after each block)
// for about ten seconds. getrusage covers this process only, not the emulator. Also
// checks that no sample was lost or repeated.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "tests/support/emulator_process.h"
#include "wrapper/qarn_wrapper.h"

namespace {

constexpr std::size_t kBlock = 8192;
constexpr int kChannels = 8;
constexpr double kAdcRateKhz = 120;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Frame f holds (f mod 4096) - 2048 on every channel.
bool Continuous(const std::vector<std::int16_t> &samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != testsupport::CounterCode(i / kChannels)) return false;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 10.0;
    std::vector<std::string> args;
    for (int ch = 0; ch < kChannels; ++ch) args.insert(args.end(), {"--signal", std::to_string(ch) + ":counter"});
    testsupport::TempDir dir;
    setenv("ORVDEV_DIR", dir.path().c_str(), 1);
    testsupport::ExtraEmulator emulator(dir.path(), 0, args);  // untraced
    QarnModuleInterface *module = WQarnCreateInstance();
    if (!emulator.ready() || !WQarnOpenOrvDevice(module, 0)) {
        std::fprintf(stderr, "no emulator\n");
        return 1;
    }
    ADC_PARS_QARN pars{};
    WQarnGET_CUR_ADC_PARS(module, &pars);
    pars.ChannelsQuantity = kChannels;
    for (int ch = 0; ch < kChannels; ++ch) pars.ControlTable[ch] = WORD(ch);
    pars.AdcRate = kAdcRateKhz;
    pars.InterKadrDelay = 0;
    if (!WQarnFILL_ADC_PARS(module, &pars) || !WQarnGET_CUR_ADC_PARS(module, &pars)) return 1;

    const double samplesPerSecond = pars.KadrRate * 1000 * kChannels;
    const auto blocks = std::size_t(seconds * samplesPerSecond / kBlock) + 1;
    std::vector<std::int16_t> data(blocks * kBlock);
    std::vector<std::int16_t> staging(2 * kBlock);
    HANDLE events[2];
    OVERLAPPED overlapped[2];
    IO_REQUEST_ORVUSBAPI io[2];
    const auto timeout = DWORD(kBlock / (samplesPerSecond / 1000) + 2000);
    auto queue = [&](int r) {
        overlapped[r] = OVERLAPPED{};
        overlapped[r].hEvent = events[r];
        io[r] = {staging.data() + r * kBlock, DWORD(kBlock), 0, &overlapped[r], timeout};
        return WQarnReadData(module, &io[r]) != 0;
    };
    for (HANDLE &e : events) e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const HANDLE device = WQarnGetModuleHandle(module);

    WQarnSTOP_ADC(module);
    const double cpuBefore = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    bool ok = queue(0) && WQarnSTART_ADC(module);
    for (std::size_t i = 0; ok && i < blocks; ++i) {
        const int r = int(i % 2);
        if (i + 1 < blocks) ok = queue(1 - r);
        DWORD bytes = 0;
        ok = ok && WaitForSingleObject(events[r], timeout) == WAIT_OBJECT_0 &&
             GetOverlappedResult(device, &overlapped[r], &bytes, FALSE) && bytes == kBlock * 2;
        std::copy_n(staging.data() + r * kBlock, kBlock, data.data() + i * kBlock);
        if (i + 1 < blocks) Sleep(20);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = CpuSeconds() - cpuBefore;
    WQarnSTOP_ADC(module);
    CancelIo(WQarnGetModuleHandle(module));
    for (HANDLE e : events) CloseHandle(e);
    WQarnReleaseOrvDevice(module);

    const bool continuous = ok && Continuous(data);
    std::printf("%d channels at %.1f kHz ADC rate: %zu blocks, %zu samples in %.2f s\n", kChannels,
                pars.AdcRate, blocks, data.size(), wall);
    std::printf("host CPU: %.1f ms = %.3f %% of one core (target: under 1 %%: %s)\n", cpu * 1e3,
                100 * cpu / wall, cpu / wall < 0.01 ? "met" : "NOT met");
    std::printf("no sample lost or repeated: %s\n", continuous ? "yes" : "NO");
    return continuous ? 0 : 1;
}
