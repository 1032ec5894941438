#include "acquisition/read_thread.h"

#include <cstring>

#include "state/shared_state.h"

std::atomic<unsigned> BlocksDone{0};
std::atomic<DWORD> ReadFailureCause{ERROR_SUCCESS};
std::atomic<std::uint32_t> ReadSamplesLost{0};

namespace {

constexpr DWORD kSettleMs = 100;
constexpr DWORD kBlockPauseMs = 20;
constexpr double kPauseShareOfBlock = 0.25;
constexpr double kTimeoutSlackMs = 2000.0;
// How long a stop asked for while a block is awaited may go unnoticed.
constexpr DWORD kStopSliceMs = 20;

void Fail(unsigned short error, DWORD cause) {
    ReadThreadErrorNumber = error;
    ReadFailureCause = cause;
}

// Whether the user asked for a stop; the request is consumed.
bool StopAsked() {
    if (StopCommandFlag == 0) return false;
    StopCommandFlag = 0;
    Fail(kReadErrorUserStop, ERROR_SUCCESS);
    return true;
}

// A completed request, or error 3 when it did not complete within its time-out, 2 when
// it completed without its samples, 5 when the user stopped the run meanwhile (checked
// between short slices, so that a block that never comes does not hold the stop up).
void WaitFor(HANDLE event, const IO_REQUEST_ORVUSBAPI &request) {
    DWORD waited = 0;
    for (;;) {
        const DWORD left = request.TimeOut - waited;
        const DWORD slice = left < kStopSliceMs ? left : kStopSliceMs;
        if (WaitForSingleObject(event, slice) != WAIT_TIMEOUT) break;
        waited += slice;
        if (StopAsked()) return;
        if (waited >= request.TimeOut) {
            Fail(kReadErrorTimeout, ERROR_SEM_TIMEOUT);
            return;
        }
    }
    DWORD cause = ERROR_SUCCESS;
    if (!Delivered(request, &cause)) Fail(kReadErrorRequest, cause);
}

void CopyBlock(const IO_REQUEST_ORVUSBAPI &request, unsigned block) {
    std::memcpy(GlobalPtr + static_cast<std::size_t>(block) * DataStep, request.Buffer,
                sizeof(std::int16_t) * DataStep);
    BlocksDone = block + 1;
}

// An overrun brings the count lost, little-endian, in its 4 bytes (2 for the
// smallest read).
std::uint32_t LostCount(const IO_REQUEST_ORVUSBAPI &request, DWORD bytes) {
    const auto *b = reinterpret_cast<const unsigned char *>(request.Buffer);
    std::uint32_t count = 0;
    for (DWORD i = 0; i < bytes && i < 4; ++i) count |= std::uint32_t{b[i]} << (8 * i);
    return count;
}

}  // namespace

bool Delivered(const IO_REQUEST_ORVUSBAPI &request, DWORD *cause) {
    DWORD bytes = 0;
    const BOOL ok =
        GetOverlappedResult(WQarnGetModuleHandle(pModule), request.Overlapped, &bytes, FALSE);
    DWORD why = ERROR_SUCCESS;
    if (ok == FALSE) {
        why = GetLastError();
        if (why == ERROR_DATA_OVERRUN) ReadSamplesLost = LostCount(request, bytes);
    } else if (bytes != sizeof(std::int16_t) * request.NumberOfWordsToPass)
        why = ERROR_GEN_FAILURE;
    if (cause != nullptr) *cause = why;
    return why == ERROR_SUCCESS;
}

DWORD WaitMilliseconds(double milliseconds) {
    if (!(milliseconds >= 0.0)) return 0;
    if (milliseconds >= 4294967294.0) return 0xFFFFFFFEu;
    return static_cast<DWORD>(milliseconds);
}

DWORD BlockPause() {
    const DWORD share = WaitMilliseconds(kPauseShareOfBlock * DataStep / RunRatekHz);
    return share < kBlockPauseMs ? share : kBlockPauseMs;
}

DWORD BlockTimeOut() {
    return WaitMilliseconds(DataStep / RunRatekHz + kTimeoutSlackMs);
}

DWORD AdcReadThread(LPVOID) {
    if (WQarnSTOP_ADC(pModule) == 0) {
        Fail(kReadErrorStop, GetLastError());
        IsReadThreadComplete = 1;
        return 0;
    }
    Sleep(kSettleMs);

    HANDLE ReadEvent[2];
    OVERLAPPED overlapped[2];
    IO_REQUEST_ORVUSBAPI IoReq[2];
    const DWORD timeOut = BlockTimeOut();
    const DWORD pause = BlockPause();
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
        const DWORD cause = eventsMade ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
        CloseHandle(ReadEvent[0]);
        CloseHandle(ReadEvent[1]);
        Fail(kReadErrorRequest, cause);
        IsReadThreadComplete = 1;
        return 0;
    }

    if (WQarnSTART_ADC(pModule) == 0) {
        Fail(kReadErrorStart, GetLastError());
    } else {
        for (unsigned i = 1; i < NDataBlock; ++i) {
            r = 1 - r;
            if (WQarnReadData(pModule, &IoReq[r]) == 0) {
                Fail(kReadErrorRequest, GetLastError());
                break;
            }
            WaitFor(ReadEvent[1 - r], IoReq[1 - r]);
            if (ReadThreadErrorNumber != 0) break;
            CopyBlock(IoReq[1 - r], i - 1);
            if (StopAsked()) break;
            Sleep(pause);
        }
        if (ReadThreadErrorNumber == 0) {
            r = 1 - r;
            WaitFor(ReadEvent[1 - r], IoReq[1 - r]);
            // A block that did not come in time may still be arriving: its half of
            // AdcBuffer is the kernel's until the cancel below.
            if (ReadThreadErrorNumber == 0) CopyBlock(IoReq[1 - r], NDataBlock - 1u);
        }
    }

    if (WQarnSTOP_ADC(pModule) == 0) Fail(kReadErrorStop, GetLastError());
    // Completes whatever is still pending before it returns: nothing arrives afterwards.
    if (CancelIo(WQarnGetModuleHandle(pModule)) == 0) Fail(kReadErrorCancel, GetLastError());
    CloseHandle(ReadEvent[0]);
    CloseHandle(ReadEvent[1]);
    Sleep(kSettleMs);
    IsReadThreadComplete = 1;
    return 0;
}
