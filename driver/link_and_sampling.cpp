/*
 * Tests the link and starts or stops a test run from three button callbacks, then shows the
 * outcome on the panel. The start and stop routines note each step in FailedStep before trying it,
 * and ShowOutcome joins that text with DirectRequestError if the step fails. TestLink leaves its
 * request's result in LinkRequestResult for LinkFailure in the same way. This state describes the
 * latest attempt, so a message has to be built before another request is sent. Each callback works
 * between BeginWaitingAction and EndWaitingAction, and does nothing when the first refuses.
 */
#include "driver/link_and_sampling.h"

#include <cstdio>
#include <string>

#include "devlink/module_commands.h"
#include "display/answering_wait.h"
#include "driver/channel_failure.h"
#include "driver/commands.h"
#include "driver/driver_channel.h"
#include "platform/ui/ui.h"
#include "state/failure_text.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

namespace {

constexpr DWORD kStopSettleMs = 100;

// What the last test sent and which of its steps failed, for the status line.
int LinkRequestResult = 0;
// Points only at string literals, so it stays valid after the routine that set it returns.
const char *FailedStep = "";

std::string DirectFailure(const char *action, const char *step) {
    // Checked first, so an aborted wait is not reported as a channel failure with a reason
    // attached.
    if (DirectRequestError == ERROR_OPERATION_ABORTED)
        return std::string(action) + " прерван кнопкой «Стоп потока»";
    const std::string reason = std::string(step) + "; " + ErrorReason(DirectRequestError);
    return DirectChannelFailure(action, reason.c_str());
}

std::string LinkFailure(int result) {
    // Result 2 has two causes, wrong bytes in a completed reply or a request that failed, and only
    // LinkRequestResult tells them apart.
    if (result == 2 && LinkRequestResult == 0)
        return "Тест связи: модуль ответил не теми байтами (ожидались 3, 4)";
    if (result == 2) return DirectFailure("Тест связи", "ответ не получен целиком");
    return DirectFailure("Тест связи", "ответ верен, но запрос завершился с ошибкой");
}

void ShowOutcome(int result, const char *action) {
    if (result == 0)
        ShowDeviceSuccess();
    else
        ShowDeviceFailure(DirectFailure(action, FailedStep).c_str());
}

}  // namespace

int TestLink() {
    BYTE reply[256] = {};
    const int r = GetArray(reply, 2, 0);
    LinkRequestResult = r;
    // The bytes are compared before r is looked at, so 1 means that the right bytes arrived but
    // the request still failed. A failed request that delivered nothing leaves the zeroed buffer
    // and gives 2.
    if (reply[0] != qarn::kLinkTestByte0 || reply[1] != qarn::kLinkTestByte1) return 2;
    if (r != 0) return 1;
    return 0;
}

int QarnSoftTestStart(const int *On, const int *Gains, int rate, int /*Points*/,
                      std::int16_t * /*Buffer*/) {
    int count = 0;
    for (int i = 0; i < 8; ++i)
        if (On[i] != 0) ++count;
    // With no channel enabled nothing is sent, and the caller sees a success.
    if (count == 0) return 0;

    BYTE channels[8] = {};
    BYTE gains[8] = {};
    int k = 0;
    // Packs the enabled channels together, each gain at the same index as its channel: with only
    // On[1] and On[3] set, channels starts 1, 3 and gains holds Gains[1], Gains[3].
    for (int i = 0; i < 8; ++i) {
        if (On[i] == 0) continue;
        channels[k] = static_cast<BYTE>(i);
        gains[k] = static_cast<BYTE>(Gains[i] & 0xFF);
        ++k;
    }
    FailedStep = "модуль не принял параметры сбора";
    const int r = SetSoftParm(static_cast<DWORD>(count), gains, channels, static_cast<DWORD>(rate));
    // Leaving at the first failure keeps FailedStep on the step that failed.
    if (r != 0) return r;
    // The reset stands before the start, so it does not fall into the new run's data.
    FailedStep = "канал данных не сбросился";
    if (OrvDeviceIoControl(qarn::CTL_PIPE_RESET, nullptr, 0, nullptr, 0,
                           static_cast<DWORD>(TimeOut)))
        return 1;
    FailedStep = "модуль не начал сбор";
    return SetStartStop(1);
}

int QarnSoftTestStop(const int * /*On*/, const int * /*Gains*/, int /*Rate*/, int /*Points*/,
                     std::int16_t * /*Buffer*/) {
    // SetStartStop(0) also resets the pipe, so this text covers a failure of either.
    FailedStep = "модуль не остановил сбор";
    const int r = SetStartStop(0);
    if (r != 0) return r;
    // Comes on top of the pause inside SetStartStop, and only after a successful stop.
    AnsweringPause(kStopSettleMs);
    return 0;
}

int TEST_LINK_F(int /*panel*/, int /*control*/, int event, void * /*callbackData*/,
                int /*eventData1*/, int /*eventData2*/) {
    if (event != EVENT_COMMIT) return 0;
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "");
    if (!BeginWaitingAction("Тест связи", "идёт тест связи")) return 0;
    const int r = TestLink();
    if (r == 0) {
        SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "Тест пройден успешно");
        ShowStatus("");
    } else {
        std::snprintf(cstr, sizeof cstr, "Error Code=%u", static_cast<unsigned>(r));
        SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, cstr);
    }
    // The temporary string from LinkFailure lives until this call ends, so its c_str() is valid
    // for the call only.
    ShowStatus(r == 0 ? "" : LinkFailure(r).c_str());
    EndWaitingAction();
    return 0;
}

int TEST_RUN_F(int /*panel*/, int /*control*/, int /*event*/, void * /*callbackData*/,
               int /*eventData1*/, int /*eventData2*/) {
    if (!BeginWaitingAction("Пуск теста", "идёт пуск теста")) return 0;
    ShowOutcome(QarnSoftTestStart(ChannelOn, ChannelArrayGain, Rate, NPoints, Data), "Пуск теста");
    EndWaitingAction();
    return 0;
}

int TEST_STOP_F(int /*panel*/, int /*control*/, int /*event*/, void * /*callbackData*/,
                int /*eventData1*/, int /*eventData2*/) {
    if (!BeginWaitingAction("Стоп теста", "идёт остановка теста")) return 0;
    ShowOutcome(QarnSoftTestStop(ChannelOn, ChannelArrayGain, Rate, NPoints, Data), "Стоп теста");
    EndWaitingAction();
    return 0;
}
