#include "acquisition/read_thread.h"

#include <cstring>

#include "app/shared_state.h"

std::atomic<unsigned> BlocksDone{0};

namespace {

constexpr DWORD kSettleMs = 100;
constexpr DWORD kBlockPauseMs = 20;
constexpr double kTimeoutSlackMs = 2000.0;

void Fail(unsigned short error) { ReadThreadErrorNumber = error; }

// A completed request; error 3 when it did not complete within its time-out, error 2
// when it completed without its samples.
void WaitFor(HANDLE event, const IO_REQUEST_ORVUSBAPI &request) {
    if (WaitForSingleObject(event, request.TimeOut) == WAIT_TIMEOUT) Fail(kReadErrorTimeout);
    else if (!Delivered(request)) Fail(kReadErrorRequest);
}

void CopyBlock(const IO_REQUEST_ORVUSBAPI &request, unsigned block) {
    std::memcpy(GlobalPtr + static_cast<std::size_t>(block) * DataStep, request.Buffer,
                sizeof(std::int16_t) * DataStep);
    BlocksDone = block + 1;
}

}  // namespace

bool Delivered(const IO_REQUEST_ORVUSBAPI &request) {
    DWORD bytes = 0;
    const BOOL ok = GetOverlappedResult(WQarnGetModuleHandle(pModule), request.Overlapped, &bytes, FALSE);
    return ok != FALSE && bytes == sizeof(std::int16_t) * request.NumberOfWordsToPass;
}

DWORD WaitMilliseconds(double milliseconds) {
    if (!(milliseconds >= 0.0)) return 0;
    if (milliseconds >= 4294967294.0) return 0xFFFFFFFEu;
    return static_cast<DWORD>(milliseconds);
}

DWORD AdcReadThread(LPVOID) {
    if (WQarnSTOP_ADC(pModule) == 0) {
        Fail(kReadErrorStop);
        IsReadThreadComplete = 1;
        return 0;
    }
    Sleep(kSettleMs);

    HANDLE ReadEvent[2];
    OVERLAPPED overlapped[2];
    IO_REQUEST_ORVUSBAPI IoReq[2];
    const DWORD timeOut = WaitMilliseconds(DataStep / RatekHz + kTimeoutSlackMs);
    for (int k = 0; k < 2; ++k) {
        ReadEvent[k] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        std::memset(&overlapped[k], 0, sizeof overlapped[k]);
        overlapped[k].hEvent = ReadEvent[k];
        IoReq[k] = {AdcBuffer + k * DataStep, DataStep, 0, &overlapped[k], timeOut};
    }

    int r = 0;
    // Without its events no completion could be seen: treat it as a refused request.
    const bool eventsMade = ReadEvent[0] != nullptr && ReadEvent[1] != nullptr;
    if (!eventsMade || WQarnReadData(pModule, &IoReq[0]) == 0) {
        CloseHandle(ReadEvent[0]);
        CloseHandle(ReadEvent[1]);
        Fail(kReadErrorRequest);
        IsReadThreadComplete = 1;
        return 0;
    }

    if (WQarnSTART_ADC(pModule) == 0) {
        Fail(kReadErrorStart);
    } else {
        for (unsigned i = 1; i < NDataBlock; ++i) {
            r = 1 - r;
            if (WQarnReadData(pModule, &IoReq[r]) == 0) {
                Fail(kReadErrorRequest);
                break;
            }
            WaitFor(ReadEvent[1 - r], IoReq[1 - r]);
            if (ReadThreadErrorNumber != 0) break;
            CopyBlock(IoReq[1 - r], i - 1);
            if (StopCommandFlag != 0) {
                StopCommandFlag = 0;
                Fail(kReadErrorUserStop);
                break;
            }
            Sleep(kBlockPauseMs);
        }
        if (ReadThreadErrorNumber == 0) {
            r = 1 - r;
            WaitFor(ReadEvent[1 - r], IoReq[1 - r]);
            CopyBlock(IoReq[1 - r], NDataBlock - 1u);
        }
    }

    if (WQarnSTOP_ADC(pModule) == 0) Fail(kReadErrorStop);
    if (CancelIo(WQarnGetModuleHandle(pModule)) == 0) Fail(kReadErrorCancel);
    CloseHandle(ReadEvent[0]);
    CloseHandle(ReadEvent[1]);
    Sleep(kSettleMs);
    IsReadThreadComplete = 1;
    return 0;
}
