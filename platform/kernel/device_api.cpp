// The request entry points: find the device behind the handle and pass the call on.
#include "platform/kernel/device.h"

namespace {

// The shared pointer keeps the device alive for the whole call, even if another thread closes the
// handle meanwhile. A null result comes with the last error already set, so callers just return
// FALSE.
std::shared_ptr<qarn::kernel::Device> DeviceOf(HANDLE handle) {
    auto device = qarn::kernel::Lookup<qarn::kernel::Device>(handle);
    if (!device) SetLastError(ERROR_INVALID_HANDLE);
    return device;
}

}  // namespace

// Control requests alone use the code and the input buffer; reads and writes leave those fields at
// their defaults. Submit does the rest, including the handling of the overlapped record.
BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID inBuffer, DWORD inSize,
                     LPVOID outBuffer, DWORD outSize, LPDWORD bytesReturned,
                     LPOVERLAPPED overlapped) {
    auto found = DeviceOf(device);
    if (!found) return FALSE;
    qarn::kernel::Request request;
    request.type = qarn::devlink::MessageType::Control;
    request.code = controlCode;
    request.input = inBuffer;
    request.inputSize = inSize;
    request.data = outBuffer;
    request.dataSize = outSize;
    return found->Submit(request, bytesReturned, overlapped);
}

BOOL ReadFile(HANDLE device, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped) {
    auto found = DeviceOf(device);
    if (!found) return FALSE;
    qarn::kernel::Request request;
    request.type = qarn::devlink::MessageType::Read;
    request.data = buffer;
    request.dataSize = bytesToRead;
    return found->Submit(request, bytesRead, overlapped);
}

BOOL WriteFile(HANDLE device, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
    auto found = DeviceOf(device);
    if (!found) return FALSE;
    qarn::kernel::Request request;
    request.type = qarn::devlink::MessageType::Write;
    // Only sent, never written: the request is on the link before WriteFile returns.
    request.data = const_cast<void *>(buffer);
    request.dataSize = bytesToWrite;
    return found->Submit(request, bytesWritten, overlapped);
}

// On an unknown handle the byte count is left unwritten.
BOOL GetOverlappedResult(HANDLE device, LPOVERLAPPED overlapped, LPDWORD bytesTransferred,
                         BOOL wait) {
    auto found = DeviceOf(device);
    return found ? found->Result(overlapped, bytesTransferred, wait) : FALSE;
}

// Cancels every request pending on the device, whichever thread issued it. Each is completed with
// ERROR_OPERATION_ABORTED before this returns, without waiting for the peer.
BOOL CancelIo(HANDLE device) {
    auto found = DeviceOf(device);
    return found ? found->Cancel() : FALSE;
}
