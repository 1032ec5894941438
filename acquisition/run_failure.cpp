/*
 * Builds the status-line texts for passes that did not run to their end. TransferFailure picks the
 * sentence by error number, and Numbered gives it the common opening and the number; StoppedText
 * and NoRoomText serve passes that ended without a transfer error. An overrun text takes its count
 * from ReadSamplesLost when called, so it must be built before the next pass resets that count.
 */
#include "acquisition/run_failure.h"

#include "acquisition/read_thread.h"
#include "state/failure_text.h"
#include "state/shared_state.h"

namespace {

std::string Numbered(const std::string &what, unsigned short error) {
    return "Сбор прерван: " + what + " (ошибка " + std::to_string(error) + ")";
}

// "1 отсчёт", "3 отсчёта", "5 отсчётов".
std::string SamplesText(unsigned long long samples) {
    // The last two digits decide, because 11 to 14 break the last-digit rule: 21 takes the
    // singular, 23 the form for 2 to 4, but 112 the general plural.
    const unsigned long long last = samples % 100;
    const char *word = "отсчётов";
    if (last < 11 || last > 14) {
        if (last % 10 == 1)
            word = "отсчёт";
        else if (last % 10 >= 2 && last % 10 <= 4)
            word = "отсчёта";
    }
    return std::to_string(samples) + " " + word;
}

}  // namespace

std::string TransferFailure(unsigned short error, DWORD cause, DWORD waitedMs,
                            bool startCondition) {
    if (QarnInitOk != 1) return kNoModuleText;
    switch (error) {
        case kReadErrorStop:
            return Numbered("модуль не остановил преобразование", error) + "; " +
                   ErrorReason(cause);
        case kReadErrorRequest:
            // An overrun has its own text because Delivered sets ReadSamplesLost for this cause
            // alone.
            if (cause == ERROR_DATA_OVERRUN)
                return Numbered("модуль потерял " + SamplesText(ReadSamplesLost) +
                                    ": его буфер переполнился, пока чтение отставало",
                                error) +
                       "; уменьшите частоту или число каналов и повторите";
            return Numbered("модуль не выдал блок данных", error) + "; " + ErrorReason(cause);
        case kReadErrorTimeout:
            return Numbered("модуль не выдал блок за " + SecondsText(waitedMs) + " с", error) +
                   (startCondition ? "; условие запуска не выполнилось: проверьте его и сигнал"
                                   : "; проверьте модуль и повторите");
        case kReadErrorStart:
            return Numbered("модуль не запустил преобразование", error) + "; " + ErrorReason(cause);
        case kReadErrorCancel:
            return Numbered("запросы к модулю не отменились", error) + "; " + ErrorReason(cause);
        // A user stop would land here too, so FailureText sends it to StoppedText beforehand.
        default:
            return Numbered("неизвестная причина", error);
    }
}

std::string StoppedText(long long frames) {
    return "Сбор остановлен: получено " + PointsText(frames);
}

std::string NoRoomText(int points, int channels) {
    // The limits in the text are literals, so a change to kDataDoubleCapacity or kDataCapacity has
    // to be carried over by hand.
    return "Сбор не начат: в буфер не помещается " + PointsText(points) + " на " +
           std::to_string(channels) + (channels == 1 ? " канале" : " каналах") +
           " (не более 200000 точек и 1000000 отсчётов); уменьшите число точек";
}
