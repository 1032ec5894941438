#include "wrapper/protocol.h"

namespace qarn::wrapper {
namespace {

RequestResult Failed(DWORD error) { return {false, error}; }

// Waits for the issued request and takes its result; cancels it if it is late.
RequestResult Complete(HANDLE device, OVERLAPPED &overlapped, DWORD size) {
    if (WaitForSingleObject(overlapped.hEvent, kCommandTimeoutMs) == WAIT_TIMEOUT) {
        CancelIo(device);
        return Failed(ERROR_SEM_TIMEOUT);
    }
    DWORD transferred = 0;
    if (!GetOverlappedResult(device, &overlapped, &transferred, FALSE)) {
        const DWORD error = GetLastError();
        if (error == ERROR_IO_INCOMPLETE) CancelIo(device);
        return Failed(error);
    }
    // A short or long data stage is as bad as none: the caller would read stale bytes.
    if (transferred != size) return Failed(ERROR_GEN_FAILURE);
    return {true, ERROR_SUCCESS};
}

}  // namespace

RequestResult ControlRequest(HANDLE device, const qarn::DeviceRequest &request, void *stage,
                             DWORD size) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) return Failed(ERROR_NOT_ENOUGH_MEMORY);

    qarn::DeviceRequest record = request;
    DWORD returned = 0;
    RequestResult result;
    if (!DeviceIoControl(device, qarn::CTL_DEVICE_REQUEST, &record, sizeof record, stage, size,
                         &returned, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        result = Failed(GetLastError());
    } else {
        result = Complete(device, overlapped, size);
    }
    CloseHandle(overlapped.hEvent);
    return result;
}

}  // namespace qarn::wrapper
