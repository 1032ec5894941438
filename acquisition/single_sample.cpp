#include "acquisition/single_sample.h"

#include "app/shared_state.h"
#include "display/failure_text.h"
#include "display/main_panel_controls.h"
#include "display/status_leds.h"
#include "platform/ui/ui.h"

double ConvertAdValue(std::int16_t code, int gain, int format) {
    if (format == 0) return code;
    if (format != 1 || gain < 0 || gain > 3) return 0.0;
    return code * GainArray[gain] / 2048.0;
}

int RunAdchan() {
    std::int16_t code = 0;
    WORD channelWord = static_cast<WORD>(ChannelAd + 64 * ChannelGain);
    if (WQarnADC_SAMPLE(pModule, &code, channelWord) == 0) {
        ShowDeviceFailure(ModuleFailure("Одиночный отсчёт", GetLastError()).c_str());
        return 0;
    }
    SetCtrlAttribute(ManualPanelHandle, MAIN_SAMPLE_VALUE, ATTR_PRECISION, AdcFormat != 0 ? 4 : 0);
    SetCtrlVal(ManualPanelHandle, MAIN_SAMPLE_VALUE, ConvertAdValue(code, ChannelGain, AdcFormat));
    ShowDeviceSuccess();
    return 0;
}
