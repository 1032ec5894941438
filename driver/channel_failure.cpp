/*
 * Words a failure by the state of hDevice: while the channel is closed, advice to reconnect
 * replaces the caller's reason.
 */
#include "driver/channel_failure.h"

#include "state/shared_state.h"

std::string DirectChannelFailure(const char *action, const char *reason) {
    std::string text = std::string(action) + ": ";
    // Zero: nothing has been opened yet, as at start-up.
    if (hDevice == nullptr) return text + "прямой канал ещё не открыт; нажмите «Переподключить»";
    // RECONECT_F leaves this value when no device object could be opened.
    if (hDevice == INVALID_HANDLE_VALUE)
        return text +
               "прямой канал не открыт, устройство не найдено; запустите модуль или эмулятор "
               "и нажмите «Переподключить»";
    return text + reason;
}
