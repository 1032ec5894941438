/*
 * Runs the module by direct commands from three panel callbacks and shows the outcome. The link
 * test compares two bytes read from the module, while a start packs the enabled channels, loads
 * them, resets the pipe and only then starts sampling. Start and stop share the ShowOutcome path,
 * where 0 means success and any other result shows the callback's failure text. The callbacks take
 * their settings from the shared panel state.
 */
#include "driver/link_test.h"

#include <cstdio>

#include "app/shared_state.h"
#include "display/main_panel_controls.h"
#include "display/status_leds.h"
#include "driver/channel_failure.h"
#include "driver/commands.h"
#include "driver/driver_channel.h"
#include "platform/ui/ui.h"
#include "wrapper/qarn_commands.h"

namespace {

constexpr double kStopSettleSeconds = 0.1;

void ShowOutcome(int result, const char *failure) {
    if (result == 0)
        ShowDeviceSuccess();
    else
        ShowDeviceFailure(failure);
}

}  // namespace

// The buffer starts zeroed, so a read that delivers nothing is compared as zeros and not as stack
// garbage. The bytes are checked before the request result: a failed request with wrong bytes
// gives 2, and 1 needs both bytes right.
int TestLink() {
    BYTE reply[256] = {};
    const int r = GetArray(reply, 2, 0);
    if (reply[0] != qarn::kLinkTestByte0 || reply[1] != qarn::kLinkTestByte1) return 2;
    if (r != 0) return 1;
    return 0;
}

int QarnSoftTestStart(const int *On, const int *Gains, int rate, int /*Points*/,
                      std::int16_t * /*Buffer*/) {
    int count = 0;
    for (int i = 0; i < 8; ++i)
        if (On[i] != 0) ++count;
    // With no channel enabled no command is sent and the result is 0.
    if (count == 0) return 0;

    BYTE channels[8] = {};
    BYTE gains[8] = {};
    int k = 0;
    // k advances only on enabled channels, so the two arrays stay packed and aligned. With On set
    // for 1 and 3, channels begins 1, 3, gains begins Gains[1], Gains[3], and count is 2.
    for (int i = 0; i < 8; ++i) {
        if (On[i] == 0) continue;
        channels[k] = static_cast<BYTE>(i);
        gains[k] = static_cast<BYTE>(Gains[i] & 0xFF);
        ++k;
    }
    const int r = SetSoftParm(static_cast<DWORD>(count), gains, channels, static_cast<DWORD>(rate));
    if (r != 0) return r;
    // The reset comes before the start, so it cannot discard samples of the new run. A nonzero
    // return here means failure and stops the sequence.
    if (OrvDeviceIoControl(qarn::CTL_PIPE_RESET, nullptr, 0, nullptr, 0,
                           static_cast<DWORD>(TimeOut)))
        return 1;
    return SetStartStop(1);
}

int QarnSoftTestStop(const int * /*On*/, const int * /*Gains*/, int /*Rate*/, int /*Points*/,
                     std::int16_t * /*Buffer*/) {
    const int r = SetStartStop(0);
    if (r != 0) return r;
    // The pause follows an accepted stop; a refused one returns at once.
    Delay(kStopSettleSeconds);
    return 0;
}

int TEST_LINK_F(int /*panel*/, int /*control*/, int event, void * /*callbackData*/,
                int /*eventData1*/, int /*eventData2*/) {
    if (event != EVENT_COMMIT) return 0;
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "");
    const int r = TestLink();
    if (r == 0) {
        SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "Тест пройден успешно");
        ShowStatus("");
    } else {
        // The panel message carries the bare code, 1 or 2, and the status line below explains it
        // in words.
        std::snprintf(cstr, sizeof cstr, "Error Code=%u", static_cast<unsigned>(r));
        SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, cstr);
        ShowStatus(DirectChannelFailure("Тест связи",
                                        r == 1 ? "ответ верен, но запрос чтения не удался"
                                               : "модуль не вернул байты 3 и 4 из памяти "
                                                 "по адресу 0 (нет ответа или ответ неверен)")
                       .c_str());
    }
    return 0;
}

int TEST_RUN_F(int /*panel*/, int /*control*/, int /*event*/, void * /*callbackData*/,
               int /*eventData1*/, int /*eventData2*/) {
    ShowOutcome(QarnSoftTestStart(ChannelOn, ChannelArrayGain, Rate, NPoints, Data),
                "Пуск теста: модуль не принял команду по прямому каналу");
    return 0;
}

int TEST_STOP_F(int /*panel*/, int /*control*/, int /*event*/, void * /*callbackData*/,
                int /*eventData1*/, int /*eventData2*/) {
    ShowOutcome(QarnSoftTestStop(ChannelOn, ChannelArrayGain, Rate, NPoints, Data),
                "Стоп теста: модуль не принял команду по прямому каналу");
    return 0;
}
