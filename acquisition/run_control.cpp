/*
 * Carries timer-driven passes from the button press to published data. The buttons only set
 * RunMode and RunType; TIMER_F then starts a pass, and ShowLoop decides whether RunMode outlasts
 * it. For streaming, RunSoft copies the settings, and QarnSoft configures the module and picks
 * LargeRun or SmallRun by sample count. Both fill the staging buffer, and Publish copies it to
 * Data afterwards, so a pass that brings nothing leaves the earlier block in place. A failure
 * travels as PassFailure when no transfer began, otherwise as ReadThreadErrorNumber with
 * ReadFailureCause, and FailureText puts either into words.
 */
#include "acquisition/run_control.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "acquisition/adc_config.h"
#include "acquisition/read_thread.h"
#include "acquisition/run_failure.h"
#include "acquisition/single_sample.h"
#include "display/answering_wait.h"
#include "platform/ui/ui.h"
#include "state/data_meta.h"
#include "state/failure_text.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

namespace {

constexpr int kSmallRunGranule = 32;
// Added to the computed transfer time, so it also bounds how long a small run waits for its start
// condition.
constexpr double kSmallRunSlackMs = 60000.0;
constexpr std::size_t kReadThreadStack = 8192;

// What a pass was started with: the description it publishes must match what it read,
// whatever the user changes while it runs.
struct PassSettings {
    int channelOn[8];
    int channelGain[8];
    int points;
    int rate;
};

// Why the last pass failed before its transfer began (the transfer leaves an error
// number instead).
std::string PassFailure;
// What the configuration has to add, such as a threshold held at its range's full scale.
std::string PassNote;
// Whether the module of the pass waits for a start condition, and the time-out of its
// one request on the small path.
bool PassStartCondition = false;
DWORD SmallRunTimeOut = 0;
// Tells FailureText which time-out applied, and FramesCopied that no blocks were counted.
bool PassWasSmall = false;
// The parameter block the module took for this pass, as read back: the block's rates.
ADC_PARS_QARN PassBlock{};

PassSettings TakeSettings() {
    PassSettings s{};
    std::memcpy(s.channelOn, ChannelOn, sizeof s.channelOn);
    std::memcpy(s.channelGain, ChannelArrayGain, sizeof s.channelGain);
    s.points = NPoints;
    s.rate = Rate;
    return s;
}

int ChannelCount(const int *channelOn) {
    int n = 0;
    for (int i = 0; i < 8; ++i)
        if (channelOn[i] != 0) ++n;
    return n;
}

// Codes and description together: the staging block becomes the data block.
void Publish(const PassSettings &s, int frames) {
    const int n = ChannelCount(s.channelOn);
    std::memcpy(Data, StagingData, sizeof(std::int16_t) * static_cast<std::size_t>(frames) * n);
    DataOn = 1;
    DataNch = n;
    DataNPoints = frames;
    DataRate = s.rate;
    for (int i = 0; i < 8; ++i) {
        DrawChanOn[i] = s.channelOn[i];
        DrawGain[i] = s.channelGain[i];
    }
    NoteAcquiredBlock(PassBlock);
}

// The whole frames a large run the user stopped had copied.
int FramesCopied(const PassSettings &s) {
    const int n = ChannelCount(s.channelOn);
    if (n == 0 || PassWasSmall) return 0;
    // Whole frames only: with a DataStep of 8192, 5 blocks of 3 channels hold 40960 samples, so
    // 13653 frames, and the odd sample is dropped. The cap is needed because the last block
    // reaches past the requested points.
    const long long frames = static_cast<long long>(BlocksDone) * DataStep / n;
    return frames < s.points ? static_cast<int>(frames) : s.points;
}

// The block count last written to the status line; ~0u matches no real count, so the first call of
// a run writes its text.
unsigned ShownBlocks = ~0u;

void ShowProgress() {
    const unsigned done = BlocksDone;
    if (done == ShownBlocks) return;
    ShownBlocks = done;
    // Until the first block is copied, nothing shows that the start condition was met, so the text
    // speaks of waiting instead of block 0.
    if (done == 0 && PassStartCondition) {
        ShowStatus("Ожидание условия запуска…");
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Сбор: блок %u из %u", done,
                  static_cast<unsigned>(NDataBlock));
    ShowStatus(text);
}

int LargeRun() {
    ShownBlocks = ~0u;
    ShowProgress();
    DWORD tid = 0;
    hReadThread = CreateThread(nullptr, kReadThreadStack, AdcReadThread, nullptr, 0, &tid);
    ReadTid = tid;
    if (hReadThread == nullptr) {
        PassFailure = "Сбор не начат: не удалось создать поток чтения";
        return 1;
    }
    // The thread obeys the stop button itself.
    AnsweringWait(hReadThread, INFINITE, nullptr, false, ShowProgress);
    // The thread must have ended before its handle is closed and its error number read, however
    // the answering wait returned.
    WaitForSingleObject(hReadThread, INFINITE);
    CloseHandle(hReadThread);
    hReadThread = nullptr;
    return ReadThreadErrorNumber != 0 ? 1 : 0;
}

// Uses the read thread's own variables, so FailureText handles both paths alike.
void SmallFailure(unsigned short error, DWORD cause) {
    ReadThreadErrorNumber = error;
    ReadFailureCause = cause;
}

// Reads the whole pass with one request, straight into buffer. The module is stopped, the request
// queued and conversion started in that order, so the request is already waiting when the first
// samples arrive.
int SmallRun(int total, const ADC_PARS_QARN &block, std::int16_t *buffer) {
    PassWasSmall = true;
    // Rounded up to a multiple of 32: 100 samples become 128. Publish copies only the frames asked
    // for, so the surplus is not shown.
    const DWORD count =
        static_cast<DWORD>((total + kSmallRunGranule - 1) / kSmallRunGranule * kSmallRunGranule);
    if (WQarnSTOP_ADC(pModule) == 0) {
        PassFailure = ModuleFailure("Сбор данных", GetLastError());
        return 1;
    }
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr) {
        PassFailure = "Сбор не начат: не удалось создать событие запроса";
        return 1;
    }
    OVERLAPPED overlapped;
    std::memset(&overlapped, 0, sizeof overlapped);
    overlapped.hEvent = event;
    // Samples divided by kHz give milliseconds: 128000 at 400 kHz take 320, so the time-out is
    // 60320 ms.
    IO_REQUEST_ORVUSBAPI request = {buffer, count, 0, &overlapped,
                                    WaitMilliseconds(count / block.AdcRate + kSmallRunSlackMs)};
    SmallRunTimeOut = request.TimeOut;
    if (WQarnReadData(pModule, &request) == 0) {
        SmallFailure(kReadErrorRequest, GetLastError());
        CloseHandle(event);
        return 1;
    }
    if (WQarnSTART_ADC(pModule) != 0) {
        const char *waitingFor = PassStartCondition ? "Ожидание условия запуска…" : "Сбор…";
        DWORD cause = ERROR_SUCCESS;
        switch (AnsweringWait(event, request.TimeOut, waitingFor)) {
            case kWaitSignalled:
                if (!Delivered(request, &cause)) SmallFailure(kReadErrorRequest, cause);
                break;
            case kWaitTimedOut:
                SmallFailure(kReadErrorTimeout, ERROR_SEM_TIMEOUT);
                break;
            case kWaitStopped:
                SmallFailure(kReadErrorUserStop, ERROR_SUCCESS);
                break;
            case kWaitRefused:
                SmallFailure(kReadErrorRequest, ERROR_OPERATION_ABORTED);
                break;
        }
    } else {
        SmallFailure(kReadErrorStart, GetLastError());
    }
    // Reached after a failed start or wait too; an error here replaces the one recorded above.
    if (WQarnSTOP_ADC(pModule) == 0) SmallFailure(kReadErrorStop, GetLastError());
    // Completes the request if it is still pending: nothing lands in the buffer later.
    if (CancelIo(WQarnGetModuleHandle(pModule)) == 0)
        SmallFailure(kReadErrorCancel, GetLastError());
    // Closed after the cancel, since a pending request still refers to it.
    CloseHandle(event);
    return ReadThreadErrorNumber != 0 ? 1 : 0;
}

std::string FailureText(int stoppedFrames) {
    // Checked first: a pass refused early has not reset ReadThreadErrorNumber, which may still
    // hold an earlier pass's error.
    if (!PassFailure.empty()) return PassFailure;
    const unsigned short error = ReadThreadErrorNumber;
    if (error == kReadErrorUserStop) return StoppedText(stoppedFrames);
    // RunRatekHz keeps the rate the pass began with, so BlockTimeOut repeats the value the thread
    // used.
    const DWORD waited = PassWasSmall ? SmallRunTimeOut : BlockTimeOut();
    return TransferFailure(error, ReadFailureCause, waited, PassStartCondition);
}

std::string WithNote(std::string text) {
    if (PassNote.empty()) return text;
    return text.empty() ? PassNote : text + "\n" + PassNote;
}

// Clears RunMode after a single pass but never sets it, so a stop pressed during a repeated pass
// still holds. The count is printed before it is raised: the first pass shows Loop=0.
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
    // One block more than the samples fill, as a large run reads: with a DataStep of 8192, exactly
    // 16384 samples need room for 24576. NDataBlock in QarnSoft follows the same rule, so the two
    // must change together.
    const long long transfer = (samples / DataStep + 1) * DataStep;
    return transfer <= kDataCapacity;
}

int SOFT_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Both start buttons toggle this one flag, so a second press on either ends the repetition; a
    // pass under way still finishes.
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
    // An action that waits holds the module; this tick starts nothing.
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
    if (!BeginWaitingAction("Сбор данных", "идёт сбор данных")) return 0;
    const PassSettings settings = TakeSettings();
    PassFailure.clear();
    PassNote.clear();
    if (QarnSoft(settings.channelOn, settings.channelGain, settings.points, StagingData) == 0) {
        ShowDeviceSuccess(PassNote.c_str());
        Publish(settings, settings.points);
        RedrawPending = 1;
    } else {
        int frames = 0;
        // What a stopped large run brought in is shown: whole frames, as a block.
        if (PassFailure.empty() && ReadThreadErrorNumber == kReadErrorUserStop) {
            frames = FramesCopied(settings);
            if (frames > 0) {
                Publish(settings, frames);
                RedrawPending = 1;
            }
        }
        ShowDeviceFailure(WithNote(FailureText(frames)).c_str());
    }
    EndWaitingAction();
    return 0;
}

int QarnSoft(const int *channelOn, const int *channelGain, int points, std::int16_t *buffer) {
    // Reset ahead of the first return, so that RunSoft does not judge a refused pass by the state
    // of an earlier one.
    PassWasSmall = false;
    PassStartCondition = false;
    PassBlock = ADC_PARS_QARN{};
    BlocksDone = 0;
    int n = ChannelCount(channelOn);
    if (n == 0) return 0;
    if (!RunFitsBuffers(points, n)) {
        PassFailure = NoRoomText(points, n);
        return 1;
    }

    ADC_PARS_QARN block;
    const int configured = ConfigureAdc(channelOn, channelGain, block, n);
    PassNote = AdcConfigNote();
    if (configured != 0) {
        PassFailure = ModuleFailure("Настройка сбора", GetLastError());
        return 1;
    }
    PassStartCondition = block.InputMode != 0;
    PassBlock = block;
    RunRatekHz = RatekHz;

    // The added block takes the remainder: with a DataStep of 8192, 150000 samples fill 18 blocks
    // and part of a 19th. An exact multiple still gets one more.
    NDataBlock = static_cast<std::uint16_t>((points * n) / static_cast<int>(DataStep) + 1);
    GlobalPtr = buffer;
    const long long total = static_cast<long long>(points) * block.ChannelsQuantity;
    // Must be zero before the thread starts: the thread writes it only on failure and leaves its
    // loop once it is nonzero.
    ReadThreadErrorNumber = 0;
    ReadFailureCause = ERROR_SUCCESS;
    ReadSamplesLost = 0;
    IsReadThreadComplete = 0;
    // A stop pressed before this pass began is not meant for it.
    StopCommandFlag = 0;
    if (total >= kLargeRunSamples) return LargeRun();
    return SmallRun(static_cast<int>(total), block, buffer);
}
