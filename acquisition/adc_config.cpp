#include "acquisition/adc_config.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/shared_state.h"
#include "display/main_panel_controls.h"
#include "platform/ui/ui.h"

namespace {

constexpr double kThresholdFullScale = 2047.0;

void ApplyStartCondition(ADC_PARS_QARN &block) {
    switch (SynchroMode) {
        case 0:
            block.ClkSource = 0;
            block.EnableClkOutput = 0;
            block.InputMode = 0;
            break;
        case 1:
            block.ClkSource = 0;
            block.EnableClkOutput = 0;
            block.InputMode = 1;
            block.SynchroAdPorog = static_cast<std::int16_t>(SynchroTtlMask);
            block.SynchroAdChannel = static_cast<WORD>(SynchroTtlMode);
            break;
        case 2: {
            block.ClkSource = 0;
            block.EnableClkOutput = 0;
            block.InputMode = 3;
            block.SynchroAdType = static_cast<WORD>(SynchroAdMode);
            block.SynchroAdChannel = static_cast<WORD>(SynchroAdChannel + 64 * SynchroAdGain);
            block.SynchroAdPorog = ThresholdCode(SynchroAdPorog, SynchroAdGain);
            const int subMode = SynchroAdMode != 0 ? SynchroAdSubMode2 : SynchroAdSubMode1;
            block.SynchroAdMode = subMode == 0 ? 1 : 0;
            break;
        }
        default:
            break;
    }
}

}  // namespace

std::int16_t ThresholdCode(double volts, int gain) {
    if (gain < 0 || gain > 3) return 0;
    double code = std::trunc(kThresholdFullScale * volts / GainArray[gain]);
    // Only a damaged setting could go beyond 32 bits; converting such a value is undefined.
    if (!(code > -2147483648.0 && code < 2147483648.0)) return 0;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(code));
}

int ConfigureAdc(const int *channelOn, const int *channelGain, ADC_PARS_QARN &block, int &channels) {
    std::uint8_t chan_arr[8] = {};
    int n = 0;
    for (int i = 0; i < 8; ++i)
        if (channelOn[i] != 0) chan_arr[n++] = static_cast<std::uint8_t>(channelGain[i] * 64 + i);
    channels = n;
    if (n == 0) return 0;

    std::memset(&block, 0, sizeof block);
    if (WQarnGET_CUR_ADC_PARS(pModule, &block) == 0) return 1;
    ApplyStartCondition(block);
    block.ChannelsQuantity = static_cast<WORD>(n);
    for (int k = 0; k < n; ++k) block.ControlTable[k] = chan_arr[k];
    block.AdcRate = RatekHz;
    block.InterKadrDelay = InterKadrDelay;
    if (WQarnFILL_ADC_PARS(pModule, &block) == 0) return 1;
    if (WQarnGET_CUR_ADC_PARS(pModule, &block) == 0) return 1;

    std::snprintf(cstr, sizeof cstr, "Rate=%.2fkHz (Fadc=%.2fkHz, delay=%.3f ms", block.KadrRate,
                  block.AdcRate, block.InterKadrDelay);
    SetCtrlVal(ManualPanelHandle, MAIN_RATE_TEXT, cstr);
    RealRate = block.KadrRate;
    return 0;
}
