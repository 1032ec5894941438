#include "acquisition/debug_run.h"

#include "acquisition/adc_config.h"
#include "app/shared_state.h"
#include "platform/ui/ui.h"

int QarnSoftForever(const int *channelOn, const int *channelGain, int, std::int16_t *) {
    ADC_PARS_QARN block;
    int n = 0;
    if (ConfigureAdc(channelOn, channelGain, block, n) != 0) return 1;
    if (n == 0) return 0;
    WQarnSTART_ADC(pModule);
    // The module converts for us alone until the user acts: ticks must not use it.
    AcquisitionBusy = 1;
    int panel = 0;
    int control = 0;
    GetUserEvent(1, &panel, &control);
    AcquisitionBusy = 0;
    WQarnSTOP_ADC(pModule);
    return 0;
}

int SOFTDEBUG_F(int, int, int event, void *, int, int) {
    // Reconfiguring and restarting the module under a running read thread would break it.
    if (event == EVENT_COMMIT && AcquisitionBusy == 0)
        QarnSoftForever(ChannelOn, ChannelArrayGain, NPoints, Data);
    return 0;
}

int STOP_S_F(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) StopCommandFlag = 1;
    return 0;
}
