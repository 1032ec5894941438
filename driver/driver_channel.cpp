#include "driver/driver_channel.h"

#include <cstdio>
#include <string>

#include "devlink/module_facts.h"
#include "display/answering_wait.h"
#include "module/qarn.h"
#include "platform/ui/ui.h"
#include "state/failure_text.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

DWORD DirectRequestError = ERROR_SUCCESS;

namespace {

constexpr int kRequestFailed = 1001;

// Ends a request that began: the driver may still hold it, so it is cancelled first
// (on the handle it went to, should a reconnect have replaced hDevice meanwhile).
int AbandonRequest(HANDLE device, HANDLE event, DWORD why) {
    CancelIo(device);
    CloseHandle(event);
    LastErrorNumber = kRequestFailed;
    DirectRequestError = why;
    return 1;
}

// What the button found, the module and the direct channel, for the status line.
std::string ReconnectText(bool moduleLeftAlone, int device) {
    std::string text =
        moduleLeftAlone ? "Модуль занят сбором данных и не переоткрыт" : ModuleFoundText();
    if (device < 0) return text + "; прямой канал не открыт: устройство не найдено";
    return text + "; прямой канал открыт (" + std::string(qarn::kDeviceObjectPrefix) +
           std::to_string(device) + ")";
}

}  // namespace

int RECONECT_F(int /*panel*/, int /*control*/, int event, void * /*callbackData*/,
               int /*eventData1*/, int /*eventData2*/) {
    if (event != EVENT_COMMIT) return 0;
    if (hDevice != INVALID_HANDLE_VALUE) CloseHandle(hDevice);
    char name[32];
    int device = -1;
    for (int i = 0; i < qarn::kSlotCount && device < 0; ++i) {
        std::snprintf(name, sizeof name, "%s%d", qarn::kDeviceObjectPath, i);
        hDevice = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
        if (hDevice != INVALID_HANDLE_VALUE) device = i;
    }
    // The module too, when none answers: one started after the program needs no restart.
    // A run still uses the one it has.
    const bool busy = AcquisitionBusy != 0;
    if (!busy) ReopenQarn();
    ShowStatus(ReconnectText(busy, device).c_str());
    if (device < 0) MessagePopup("ERROR", "No usb found");
    return 0;
}

int OrvDeviceIoControl(DWORD controlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                       DWORD outSize, DWORD timeOutMs) {
    const HANDLE device = hDevice;
    if (device == INVALID_HANDLE_VALUE) {
        DirectRequestError = ERROR_INVALID_HANDLE;
        return 1;
    }

    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) {
        DirectRequestError = ERROR_NOT_ENOUGH_MEMORY;
        return 1;
    }

    DWORD returned = 0;
    if (!DeviceIoControl(device, controlCode, inBuffer, inSize, outBuffer, outSize, &returned,
                         &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        DirectRequestError = GetLastError();
        LastErrorNumber = kRequestFailed;
        CloseHandle(overlapped.hEvent);
        return 1;
    }

    switch (AnsweringWait(overlapped.hEvent, timeOutMs, "Ожидание ответа модуля…")) {
        case kWaitSignalled:
            break;
        case kWaitTimedOut:
            return AbandonRequest(device, overlapped.hEvent, ERROR_SEM_TIMEOUT);
        case kWaitStopped:
        case kWaitRefused:
            return AbandonRequest(device, overlapped.hEvent, ERROR_OPERATION_ABORTED);
    }

    DWORD transferred = 0;
    if (!GetOverlappedResult(device, &overlapped, &transferred, TRUE))
        return AbandonRequest(device, overlapped.hEvent, GetLastError());
    if (transferred != outSize) return AbandonRequest(device, overlapped.hEvent, ERROR_GEN_FAILURE);

    if (!CloseHandle(overlapped.hEvent)) {
        DirectRequestError = GetLastError();
        LastErrorNumber = kRequestFailed;
        return 1;
    }
    return 0;
}
