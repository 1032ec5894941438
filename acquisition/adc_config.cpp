/*
 * Packs the enabled channels, the start condition and the rates into the module's parameter block,
 * sends it and shows the rates read back. ConfigureAdc drives the sequence: it begins from the
 * block the module holds, lets ApplyStartCondition overlay the start fields, then adds channels
 * and rates. The analogue threshold passes through ThresholdCode, and a clipped one leaves a text
 * in ConfigNote. That text belongs to the latest ConfigureAdc call, so it is read after that call
 * and before the next.
 */
#include "acquisition/adc_config.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace {

constexpr double kThresholdFullScale = 2047.0;

std::string ConfigNote;

// The threshold is compared with codes of its range: beyond the range's full scale it
// could only be met never or at once, so it is held at the full scale, and the user told.
void NoteClippedThreshold() {
    // A bad range also fails ThresholdInRange, so it is ruled out first: GainArray is indexed with
    // it below.
    if (SynchroAdGain < 0 || SynchroAdGain > 3 || ThresholdInRange(SynchroAdPorog, SynchroAdGain))
        return;
    const double fullScale = GainArray[SynchroAdGain];
    char text[256];
    std::snprintf(text, sizeof text,
                  "Порог синхронизации %g В вне диапазона ±%g В: при сборе взят порог %g В",
                  SynchroAdPorog, fullScale, SynchroAdPorog < 0 ? -fullScale : fullScale);
    ConfigNote = text;
}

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
            // Channel and range share one word, the range from bit 6 up: channel 3 on range 2
            // gives 3 + 128 = 131.
            block.SynchroAdChannel = static_cast<WORD>(SynchroAdChannel + 64 * SynchroAdGain);
            block.SynchroAdPorog = ThresholdCode(SynchroAdPorog, SynchroAdGain);
            NoteClippedThreshold();
            const int subMode = SynchroAdMode != 0 ? SynchroAdSubMode2 : SynchroAdSubMode1;
            // The setting is sent inverted: sub-mode 0 goes out as 1, any other as 0.
            block.SynchroAdMode = subMode == 0 ? 1 : 0;
            break;
        }
        default:
            break;
    }
}

}  // namespace

bool ThresholdInRange(double volts, int gain) {
    if (gain < 0 || gain > 3) return false;
    return volts >= -GainArray[gain] && volts <= GainArray[gain];
}

std::int16_t ThresholdCode(double volts, int gain) {
    // Comparisons with NaN are false, so it would otherwise reach the integer cast, which is
    // undefined for it.
    if (gain < 0 || gain > 3 || std::isnan(volts)) return 0;
    const double fullScale = GainArray[gain];
    // The full scale itself gives the full-scale code, which rounding could miss by one.
    if (volts >= fullScale) return static_cast<std::int16_t>(kThresholdFullScale);
    if (volts <= -fullScale) return static_cast<std::int16_t>(-kThresholdFullScale);
    // Half the full scale gives 1023.5, sent as 1023; minus half gives -1023.
    return static_cast<std::int16_t>(std::trunc(kThresholdFullScale * volts / fullScale));
}

const std::string &AdcConfigNote() {
    return ConfigNote;
}

int ConfigureAdc(const int *channelOn, const int *channelGain, ADC_PARS_QARN &block, int &channels) {
    std::uint8_t chan_arr[8] = {};
    int n = 0;
    // Enabled channels close up in ascending order: channels 0 and 5, both on range 1, give the
    // entries 64 and 69 and n = 2.
    for (int i = 0; i < 8; ++i)
        if (channelOn[i] != 0) chan_arr[n++] = static_cast<std::uint8_t>(channelGain[i] * 64 + i);
    channels = n;
    // Cleared before the early return, so a run without channels cannot show an older note.
    ConfigNote.clear();
    if (n == 0) return 0;

    std::memset(&block, 0, sizeof block);
    // Fields not assigned below keep the values the module reports here.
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
