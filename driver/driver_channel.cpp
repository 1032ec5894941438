#include "driver/driver_channel.h"

#include <cstdio>
#include <string>

#include "app/shared_state.h"
#include "display/failure_text.h"
#include "display/status_leds.h"
#include "module/qarn.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kDeviceCount = 128;
constexpr int kRequestFailed = 1001;

// Ends a request that began: the driver may still hold it, so it is cancelled first.
int AbandonRequest(HANDLE event) {
    CancelIo(hDevice);
    CloseHandle(event);
    LastErrorNumber = kRequestFailed;
    return 1;
}

// What the button found, the module and the direct channel, for the status line.
std::string ReconnectText(bool moduleLeftAlone, int device) {
    std::string text =
        moduleLeftAlone ? "Модуль занят сбором данных и не переоткрыт" : ModuleFoundText();
    if (device < 0) return text + "; прямой канал не открыт: устройство не найдено";
    return text + "; прямой канал открыт (OrvDevUsb" + std::to_string(device) + ")";
}

}  // namespace

int RECONECT_F(int /*panel*/, int /*control*/, int event, void * /*callbackData*/,
               int /*eventData1*/, int /*eventData2*/) {
    if (event != EVENT_COMMIT) return 0;
    if (hDevice != INVALID_HANDLE_VALUE) CloseHandle(hDevice);
    char name[32];
    int device = -1;
    for (int i = 0; i < kDeviceCount && device < 0; ++i) {
        std::snprintf(name, sizeof name, "\\\\.\\OrvDevUsb%d", i);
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
    if (hDevice == INVALID_HANDLE_VALUE) return 1;

    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) return 1;

    DWORD returned = 0;
    if (!DeviceIoControl(hDevice, controlCode, inBuffer, inSize, outBuffer, outSize, &returned,
                         &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        LastErrorNumber = kRequestFailed;
        CloseHandle(overlapped.hEvent);
        return 1;
    }

    if (WaitForSingleObject(overlapped.hEvent, timeOutMs) == WAIT_TIMEOUT)
        return AbandonRequest(overlapped.hEvent);

    DWORD transferred = 0;
    if (!GetOverlappedResult(hDevice, &overlapped, &transferred, TRUE))
        return AbandonRequest(overlapped.hEvent);
    if (transferred != outSize) return AbandonRequest(overlapped.hEvent);

    if (!CloseHandle(overlapped.hEvent)) {
        LastErrorNumber = kRequestFailed;
        return 1;
    }
    return 0;
}
