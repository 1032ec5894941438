#include "acquisition/single_sample.h"

#include <string>

#include "display/answering_wait.h"
#include "platform/ui/ui.h"
#include "state/convert_ad_value.h"
#include "state/failure_text.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"

namespace {

// The wrapper call blocks until the module answers (up to its own time-out), so it runs
// on a short-lived worker while the window waits for it answering. The worker owns this
// record until it has ended.
struct SampleCall {
    QarnModuleInterface *module;
    int gain;  // as the sample was taken, whatever the selector says when it arrives
    WORD channelWord;
    std::int16_t code;
    int result;
    DWORD error;
};
SampleCall Call{};
// A worker that a stop left behind: it ends by itself once the module has answered.
HANDLE Worker = nullptr;

DWORD SampleWorker(LPVOID) {
    Call.result = WQarnADC_SAMPLE(Call.module, &Call.code, Call.channelWord);
    Call.error = Call.result == 0 ? GetLastError() : ERROR_SUCCESS;
    return 0;
}

bool WorkerGone() {
    if (Worker == nullptr) return true;
    if (WaitForSingleObject(Worker, 0) == WAIT_TIMEOUT) return false;
    CloseHandle(Worker);
    Worker = nullptr;
    return true;
}

// The sample, read answering: 0 when the module gave one, else the failure's text.
int TakeSample(std::string *failure) {
    if (!WorkerGone()) {
        *failure = "Одиночный отсчёт: модуль ещё не ответил на прежний запрос; повторите";
        return 1;
    }
    Call = {pModule, ChannelGain, static_cast<WORD>(ChannelAd + 64 * ChannelGain),
            0,       0,           ERROR_SUCCESS};
    DWORD tid = 0;
    Worker = CreateThread(nullptr, 0, SampleWorker, nullptr, 0, &tid);
    if (Worker == nullptr) {
        *failure = "Одиночный отсчёт: не удалось создать поток запроса";
        return 1;
    }
    if (AnsweringWait(Worker, INFINITE, "Одиночный отсчёт…") == kWaitStopped) {
        *failure = "Одиночный отсчёт остановлен (ошибка 5)";
        return 1;
    }
    WaitForSingleObject(Worker, INFINITE);
    CloseHandle(Worker);
    Worker = nullptr;
    if (Call.result != 0) return 0;
    *failure = ModuleFailure("Одиночный отсчёт", Call.error);
    return 1;
}

}  // namespace

int RunAdchan() {
    if (!BeginWaitingAction("Одиночный отсчёт", "идёт одиночный отсчёт")) return 0;
    std::string failure;
    if (TakeSample(&failure) != 0) {
        ShowDeviceFailure(failure.c_str());
    } else {
        SetCtrlAttribute(ManualPanelHandle, MAIN_SAMPLE_VALUE, ATTR_PRECISION,
                         AdcFormat != 0 ? 4 : 0);
        SetCtrlVal(ManualPanelHandle, MAIN_SAMPLE_VALUE,
                   ConvertAdValue(Call.code, Call.gain, AdcFormat));
        ShowDeviceSuccess();
    }
    EndWaitingAction();
    return 0;
}
