#include "acquisition/run_control.h"

#include <cstdio>
#include <cstring>

#include "acquisition/adc_config.h"
#include "acquisition/read_thread.h"
#include "acquisition/single_sample.h"
#include "app/main_test.h"
#include "app/shared_state.h"
#include "display/draw.h"
#include "display/failure_text.h"
#include "display/main_panel_controls.h"
#include "display/status_leds.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kSmallRunGranule = 32;
constexpr double kSmallRunSlackMs = 60000.0;
constexpr DWORD kPollMs = 20;
constexpr std::size_t kReadThreadStack = 8192;

// What a pass was started with: the description it publishes must match what it read,
// whatever the user changes while it runs.
struct PassSettings {
    int channelOn[8];
    int channelGain[8];
    int points;
    int rate;
};

PassSettings TakeSettings() {
    PassSettings s{};
    std::memcpy(s.channelOn, ChannelOn, sizeof s.channelOn);
    std::memcpy(s.channelGain, ChannelArrayGain, sizeof s.channelGain);
    s.points = NPoints;
    s.rate = Rate;
    return s;
}

void Publish(const PassSettings &s) {
    DataOn = 1;
    DataNch = 0;
    for (int i = 0; i < 8; ++i)
        if (s.channelOn[i] != 0) ++DataNch;
    DataNPoints = s.points;
    DataRate = s.rate;
    for (int i = 0; i < 8; ++i) {
        DrawChanOn[i] = s.channelOn[i];
        DrawGain[i] = s.channelGain[i];
    }
}

void ShowProgress(unsigned &shown) {
    unsigned done = BlocksDone;
    if (done == shown) return;
    shown = done;
    char text[64];
    std::snprintf(text, sizeof text, "Сбор: блок %u из %u", done, static_cast<unsigned>(NDataBlock));
    ShowStatus(text);
}

int LargeRun() {
    AcquisitionBusy = 1;
    BlocksDone = 0;
    unsigned shown = ~0u;
    ShowProgress(shown);
    DWORD tid = 0;
    hReadThread = CreateThread(nullptr, kReadThreadStack, AdcReadThread, nullptr, 0, &tid);
    ReadTid = tid;
    if (hReadThread == nullptr) {
        ShowStatus("");
        AcquisitionBusy = 0;
        return 1;
    }
    while (IsReadThreadComplete == 0) {
        Sleep(kPollMs);
        ShowProgress(shown);
        ProcessSystemEvents();
    }
    WaitForSingleObject(hReadThread, INFINITE);
    CloseHandle(hReadThread);
    ShowStatus("");
    AcquisitionBusy = 0;
    return ReadThreadErrorNumber != 0 ? 1 : 0;
}

int SmallRun(int total, const ADC_PARS_QARN &block, std::int16_t *buffer) {
    const DWORD count =
        static_cast<DWORD>((total + kSmallRunGranule - 1) / kSmallRunGranule * kSmallRunGranule);
    if (WQarnSTOP_ADC(pModule) == 0) return 1;
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr) return 1;
    OVERLAPPED overlapped;
    std::memset(&overlapped, 0, sizeof overlapped);
    overlapped.hEvent = event;
    IO_REQUEST_ORVUSBAPI request = {buffer, count, 0, &overlapped,
                                    WaitMilliseconds(count / block.AdcRate + kSmallRunSlackMs)};
    if (WQarnReadData(pModule, &request) == 0) {
        CloseHandle(event);
        ReadThreadErrorNumber = kReadErrorRequest;
        return 1;
    }
    if (WQarnSTART_ADC(pModule) != 0) {
        if (WaitForSingleObject(event, request.TimeOut) == WAIT_TIMEOUT)
            ReadThreadErrorNumber = kReadErrorTimeout;
        else if (!Delivered(request))
            ReadThreadErrorNumber = kReadErrorRequest;
    } else {
        ReadThreadErrorNumber = kReadErrorStart;
    }
    if (WQarnSTOP_ADC(pModule) == 0) ReadThreadErrorNumber = kReadErrorStop;
    if (CancelIo(WQarnGetModuleHandle(pModule)) == 0) ReadThreadErrorNumber = kReadErrorCancel;
    CloseHandle(event);
    return ReadThreadErrorNumber != 0 ? 1 : 0;
}

// What was asked for while a run held Data and the module, done now that it is over.
void FinishDeferred() {
    if (RedrawPending != 0) {
        DrawGraphScreen();
        DrawCtrl();
    }
    if (QuitPending != 0) {
        QuitPending = 0;
        QuitProgram();
    }
}

void ShowLoop(int repeat) {
    if (repeat != 0) {
        std::snprintf(cstr, sizeof cstr, "Loop=%u", LoopsN);
        ++LoopsN;
        SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, cstr);
    } else {
        RunMode = 0;
    }
}

}  // namespace

bool RunFitsBuffers(int points, int channels) {
    if (points < 1 || points > kDataDoubleCapacity) return false;
    const long long samples = static_cast<long long>(points) * channels;
    const long long transfer = (samples / DataStep + 1) * DataStep;
    return transfer <= kDataCapacity;
}

int SOFT_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    RunMode ^= 1;
    RunType = 1;
    LoopsN = 0;
    return 0;
}

int ADCHAN_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    RunMode ^= 1;
    RunType = 0;
    LoopsN = 0;
    return 0;
}

int TIMER_F(int, int, int event, void *, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    // A run or the debug run holds the module; this tick starts nothing.
    if (AcquisitionBusy != 0 || RunMode == 0) return 0;
    if (RunType == 0) {
        RunAdchan();
        ShowLoop(ChannelLoop);
    } else if (RunType == 1) {
        RunSoft();
        ShowLoop(SoftLoop);
    }
    return 0;
}

int RunSoft() {
    const PassSettings settings = TakeSettings();
    if (QarnSoft(settings.channelOn, settings.channelGain, settings.points, Data) != 0) {
        ShowDeviceFailure(ModuleFailure("Сбор данных", GetLastError()).c_str());
    } else {
        ShowDeviceSuccess();
        Publish(settings);
        DrawGraphScreen();
        DrawCtrl();
    }
    FinishDeferred();
    return 0;
}

int QarnSoft(const int *channelOn, const int *channelGain, int points, std::int16_t *buffer) {
    int n = 0;
    for (int i = 0; i < 8; ++i)
        if (channelOn[i] != 0) ++n;
    if (n == 0) return 0;
    if (!RunFitsBuffers(points, n)) return 1;

    ADC_PARS_QARN block;
    if (ConfigureAdc(channelOn, channelGain, block, n) != 0) return 1;

    NDataBlock = static_cast<std::uint16_t>((points * n) / static_cast<int>(DataStep) + 1);
    GlobalPtr = buffer;
    const long long total = static_cast<long long>(points) * block.ChannelsQuantity;
    ReadThreadErrorNumber = 0;
    IsReadThreadComplete = 0;
    if (total >= kLargeRunSamples) return LargeRun();
    return SmallRun(static_cast<int>(total), block, buffer);
}
