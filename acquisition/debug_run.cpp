#include "acquisition/debug_run.h"

#include <string>

#include "acquisition/adc_config.h"
#include "display/answering_wait.h"
#include "platform/ui/ui.h"
#include "state/failure_text.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

namespace {

const char *const kAnyButton = "; нажмите любую кнопку, чтобы закончить";

}  // namespace

int QarnSoftForever(const int *channelOn, const int *channelGain, int, std::int16_t *) {
    // The module converts for this run alone until the user acts: nothing else may use it.
    if (!BeginWaitingAction("Отладочный запуск", "идёт отладочный запуск")) return 0;
    ADC_PARS_QARN block;
    int n = 0;
    if (ConfigureAdc(channelOn, channelGain, block, n) != 0) {
        ShowStatus(ModuleFailure("Отладочный запуск", GetLastError()).c_str());
        EndWaitingAction();
        return 1;
    }
    if (n == 0) {
        EndWaitingAction();
        return 0;
    }
    std::string status = WQarnSTART_ADC(pModule) != 0
                             ? std::string("Отладочный запуск: модуль преобразует") + kAnyButton
                             : ModuleFailure("Отладочный запуск", GetLastError()) + kAnyButton;
    if (!AdcConfigNote().empty()) status += "\n" + AdcConfigNote();
    ShowStatus(status.c_str());
    int panel = 0;
    int control = 0;
    GetUserEvent(1, &panel, &control);
    if (WQarnSTOP_ADC(pModule) != 0)
        ShowStatus("");
    else
        ShowStatus(ModuleFailure("Отладочный запуск: остановка", GetLastError()).c_str());
    EndWaitingAction();
    return 0;
}

int SOFTDEBUG_F(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) QarnSoftForever(ChannelOn, ChannelArrayGain, NPoints, Data);
    return 0;
}

int STOP_S_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const bool looping = RunMode != 0;
    // Repeated passes end here too, not only with the button that started them.
    RunMode = 0;
    // Only a wait under way obeys a stop: one kept while idle would end the next run at once.
    if (AcquisitionBusy != 0)
        StopCommandFlag = 1;
    else
        ShowStatus(looping ? "Повторение остановлено" : "Останавливать нечего: ничего не идёт");
    return 0;
}
