#include "panels/digital_dac.h"

#include <cstdint>

#include "app/shared_state.h"
#include "display/failure_text.h"
#include "display/main_panel_controls.h"
#include "display/status_leds.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kLines = 8;
constexpr WORD kDacNumber = 0;

// The codes a double can be truncated to without leaving the 64-bit range: [-2^63, 2^63).
constexpr double kInt64Lowest = -9223372036854775808.0;
constexpr double kInt64End = 9223372036854775808.0;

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
    // NaN fails both comparisons; anything outside has no 64-bit integer to truncate to.
    if (!(v >= kInt64Lowest && v < kInt64End)) {
        ShowDeviceFailure("Код ЦАП должен быть числом");
        return 0;
    }
    const auto wide = static_cast<std::int64_t>(v);
    std::int16_t code = static_cast<std::int16_t>(static_cast<std::uint16_t>(wide & 0xFFFF));
    if (!WQarnDAC_SAMPLE(pModule, &code, kDacNumber)) {
        ShowDeviceFailure(ModuleFailure("Установка ЦАП", GetLastError()).c_str());
        return 0;
    }
    ShowDeviceSuccess();
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "ЦАП установлен успешно");
    return 0;
}
