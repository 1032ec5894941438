/*
 * Moves bytes to and from the module by overlapped transfers on hDevice, telling each outcome both
 * as a return value and as a code in LastErrorNumber. WriteData and ReadData only start a
 * transfer; the two Sync routines hand them to SyncTransfer, which owns the event, waits and
 * collects the final count. LsitBigCommand chains a synchronous write and read, and its 0 for
 * success is the reverse of the others. CRC_Calc16 stands apart and touches no shared state.
 */
#include "driver/byte_stream.h"

#include <cstring>

#include "devlink/module_commands.h"
#include "display/answering_wait.h"
#include "state/shared_state.h"

namespace {

constexpr int kStreamOk = 10000;
constexpr int kNoCountOrTimedOut = 1000;
constexpr int kNoDevice = 1004;
constexpr int kReadRefused = 1211;
constexpr int kWriteRefused = 1212;
constexpr int kNoEvent = 11111;
constexpr int kCompletionReportedError = kNoCountOrTimedOut;

constexpr std::size_t kBlockWorkSize = 256;
constexpr std::size_t kBlockDataBytes = 126;
constexpr DWORD kBlockBytesSent = 127;
constexpr DWORD kBlockWriteTimeOutMs = 5000;
constexpr DWORD kReplyTimeOutMs = 1000;

constexpr WORD kCrcPolynomial = 0x1021;

// Failure codes below 10000 give 0. kNoEvent lies above that limit and must not be passed through
// here.
int StreamResult() {
    return LastErrorNumber >= kStreamOk ? 1 : 0;
}

// One transfer waited for with a time-out: the shape both synchronous routines share.
// start(done, overlapped) begins the transfer as WriteData or ReadData does.
template <typename Start>
int SyncTransfer(Start start, DWORD *NumberOfBytes, DWORD TimeOutMs) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) {
        LastErrorNumber = kNoEvent;
        // Returned directly, because StreamResult would take 11111 for a success.
        return 0;
    }
    // Takes the count known at the start; the final one comes from GetOverlappedResult, so
    // *NumberOfBytes keeps the requested count until then.
    DWORD done = 0;
    // The handle the transfer went to, should a reconnect replace hDevice meanwhile.
    const HANDLE device = hDevice;
    if (start(&done, &overlapped)) {
        // A stop or an end of the time-out alike: the transfer did not complete.
        if (AnsweringWait(overlapped.hEvent, TimeOutMs, "Обмен с модулем…") != kWaitSignalled) {
            CancelIo(device);
            // *NumberOfBytes is not updated on this path and still holds the count asked for.
            LastErrorNumber = kNoCountOrTimedOut;
        } else if (!GetOverlappedResult(device, &overlapped, NumberOfBytes, FALSE)) {
            LastErrorNumber = kCompletionReportedError;
        }
    }
    CloseHandle(overlapped.hEvent);
    return StreamResult();
}

}  // namespace

int WriteData(const BYTE *Buffer, DWORD *NumberOfBytesToWrite, DWORD *NumberOfBytesWritten,
              OVERLAPPED *Overlapped) {
    // Set before the checks, so each refusal only has to overwrite it. ERROR_IO_PENDING leaves it
    // at 10000: a result of 1 does not yet mean that the bytes have moved.
    LastErrorNumber = kStreamOk;
    if (NumberOfBytesToWrite == nullptr)
        LastErrorNumber = kNoCountOrTimedOut;
    else if (hDevice == INVALID_HANDLE_VALUE)
        LastErrorNumber = kNoDevice;
    else if (!WriteFile(hDevice, Buffer, *NumberOfBytesToWrite, NumberOfBytesWritten, Overlapped) &&
             GetLastError() != ERROR_IO_PENDING)
        LastErrorNumber = kWriteRefused;
    return StreamResult();
}

int ReadData(BYTE *Buffer, DWORD *NumberOfBytesToRead, DWORD *NumberOfBytesRead,
             OVERLAPPED *Overlapped) {
    LastErrorNumber = kStreamOk;
    if (NumberOfBytesToRead == nullptr)
        LastErrorNumber = kNoCountOrTimedOut;
    else if (hDevice == INVALID_HANDLE_VALUE)
        LastErrorNumber = kNoDevice;
    else if (!ReadFile(hDevice, Buffer, *NumberOfBytesToRead, NumberOfBytesRead, Overlapped) &&
             GetLastError() != ERROR_IO_PENDING)
        LastErrorNumber = kReadRefused;
    return StreamResult();
}

int SyncWriteData(const BYTE *Buffer, DWORD *NumberOfBytes, DWORD TimeOutMs) {
    auto start = [&](DWORD *done, OVERLAPPED *overlapped) {
        return WriteData(Buffer, NumberOfBytes, done, overlapped);
    };
    return SyncTransfer(start, NumberOfBytes, TimeOutMs);
}

int SyncReadData(BYTE *Buffer, DWORD *NumberOfBytes, DWORD TimeOutMs) {
    auto start = [&](DWORD *done, OVERLAPPED *overlapped) {
        return ReadData(Buffer, NumberOfBytes, done, overlapped);
    };
    return SyncTransfer(start, NumberOfBytes, TimeOutMs);
}

int LsitBigCommand(int Command, DWORD ReplySize, const BYTE *data, BYTE *Reply) {
    BYTE block[kBlockWorkSize] = {};
    block[0] = qarn::kBlockMarker;
    block[1] = static_cast<BYTE>(Command & 0xFF);
    // Fills block[2] to block[127], while the 127 bytes sent end at block[126]: the last byte
    // copied stays behind.
    std::memcpy(block + 2, data, kBlockDataBytes);

    DWORD count = kBlockBytesSent;
    if (!SyncWriteData(block, &count, kBlockWriteTimeOutMs)) return 1;

    DWORD n = ReplySize;
    if (!SyncReadData(Reply, &n, kReplyTimeOutMs)) return 1;
    // A read can complete with fewer bytes than asked for, so success alone does not prove a whole
    // reply.
    if (n != ReplySize) return 1;
    return 0;
}

WORD CRC_Calc16(const BYTE *data, BYTE Count) {
    // Starting from zero, a Count of 0 returns 0. Count is a BYTE, so one call covers at most 255
    // bytes.
    WORD crc = 0;
    for (unsigned i = 0; i < Count; ++i) {
        // The byte enters at the top, highest bit first. A single byte 0x01 gives 0x0100, seven
        // shifts make it 0x8000, and the eighth drops the top bit and leaves 0x1021.
        crc = static_cast<WORD>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<WORD>((crc << 1) ^ kCrcPolynomial)
                                 : static_cast<WORD>(crc << 1);
    }
    return crc;
}
