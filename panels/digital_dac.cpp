#include "panels/digital_dac.h"

#include <cmath>
#include <cstdint>

#include "platform/ui/ui.h"
#include "state/failure_text.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

namespace {

constexpr int kLines = 8;
constexpr WORD kDacNumber = 0;

// The values that truncate to a signed 16-bit code: (-32769, 32768).
constexpr double kCodeBelow = -32769.0;
constexpr double kCodeAbove = 32768.0;

}  // namespace

int GET_TTL_F(int /*panel*/, int /*control*/, int event, void * /*callbackData*/,
              int /*eventData1*/, int /*eventData2*/) {
    if (event != EVENT_COMMIT) return 0;
    std::int16_t lines = 0;
    // WORD and int16 may alias; the word is read as signed and widened with its sign.
    if (!WQarnTTL_IN(pModule, reinterpret_cast<WORD *>(&lines))) {
        ShowDeviceFailure(ModuleFailure("Чтение цифровых входов", GetLastError()).c_str());
        return 0;
    }
    const int word = lines;
    ShowDeviceSuccess();
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "Цифровые линии считаны успешно");
    for (int i = 0; i < kLines; ++i) SetCtrlVal(ManualPanelHandle, TtlInEvent[i], word & (1 << i));
    return 0;
}

int PUT_TTL_F(int /*panel*/, int /*control*/, int event, void * /*callbackData*/,
              int /*eventData1*/, int /*eventData2*/) {
    if (event != EVENT_COMMIT) return 0;
    int word = 0;
    for (int i = 0; i < kLines; ++i) {
        int on = 0;
        GetCtrlVal(ManualPanelHandle, TtlOutEvent[i], &on);
        if (on != 0) word |= 1 << i;
    }
    if (!WQarnTTL_OUT(pModule, static_cast<WORD>(word))) {
        ShowDeviceFailure(ModuleFailure("Установка цифровых выходов", GetLastError()).c_str());
        return 0;
    }
    ShowDeviceSuccess();
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "Цифровые линии установлены успешно");
    return 0;
}

int DAC_F(int /*panel*/, int /*control*/, int event, void * /*callbackData*/, int /*eventData1*/,
          int /*eventData2*/) {
    if (event != EVENT_COMMIT) return 0;
    double v = 0.0;
    GetCtrlVal(ManualPanelHandle, MAIN_DAC_VALUE, &v);
    if (std::isnan(v)) {
        ShowDeviceFailure("Код ЦАП должен быть числом");
        return 0;
    }
    // Beyond 16 bits a code would wrap to one of the opposite sign: refused, not sent.
    if (!(v > kCodeBelow && v < kCodeAbove)) {
        ShowDeviceFailure("Код ЦАП вне диапазона −32768…32767");
        return 0;
    }
    std::int16_t code = static_cast<std::int16_t>(v);
    if (!WQarnDAC_SAMPLE(pModule, &code, kDacNumber)) {
        ShowDeviceFailure(ModuleFailure("Установка ЦАП", GetLastError()).c_str());
        return 0;
    }
    ShowDeviceSuccess();
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "ЦАП установлен успешно");
    return 0;
}
