/*
 * Turns error codes, durations and counts into the Russian phrases shown to the user. The two
 * module texts consult QarnInitOk first, so a missing module is reported as such whatever error
 * code is at hand. The other functions depend on their argument alone.
 */
#include "state/failure_text.h"

#include <cstdio>

#include "state/shared_state.h"

const char *const kNoModuleText =
    "Модуль не найден: запустите модуль или эмулятор и нажмите «Переподключить»";

std::string ErrorReason(DWORD error) {
    switch (error) {
        case ERROR_DEVICE_NOT_CONNECTED:
            return "связь с модулем потеряна; проверьте его и нажмите «Переподключить»";
        case ERROR_SEM_TIMEOUT:
            // The second is spelled out here, not derived from TimeOut (1000 ms), so changing that
            // constant means changing this text too.
            return "модуль не ответил за 1 с";
        case ERROR_INVALID_PARAMETER:
            return "модуль отверг запрос или его параметры";
        case ERROR_GEN_FAILURE:
            return "модуль ответил не тем числом байт";
        case ERROR_NOT_SUPPORTED:
            return "модуль не знает этой команды";
        case ERROR_OPERATION_ABORTED:
            return "запрос отменён";
        case ERROR_INVALID_DATA:
            return "модуль сообщил частоты, которых его АЦП не даёт; проверьте модуль";
        case ERROR_INVALID_HANDLE:
        case ERROR_FILE_NOT_FOUND:
            return "модуль не открыт; нажмите «Переподключить»";
        default:
            break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "ошибка модуля %lu", static_cast<unsigned long>(error));
    return text;
}

std::string SecondsText(DWORD milliseconds) {
    // Adding 5 before dividing rounds to the nearest hundredth: 2074 ms gives 207 and "2,07", 2075
    // ms gives 208 and "2,08".
    const unsigned long hundredths = (static_cast<unsigned long>(milliseconds) + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%lu,%02lu", hundredths / 100, hundredths % 100);
    return text;
}

std::string PointsText(long long points) {
    // The last two digits decide the word form, and the sign is dropped so that a negative count
    // declines like a positive one.
    const long long last = (points < 0 ? -points : points) % 100;
    const char *word = "точек";
    // 11 to 14 keep "точек" although their last digit suggests otherwise: 111 leaves 11 and stays
    // "точек", while 121 leaves 21 and becomes "точка".
    if (last < 11 || last > 14) {
        if (last % 10 == 1)
            word = "точка";
        else if (last % 10 >= 2 && last % 10 <= 4)
            word = "точки";
    }
    return std::to_string(points) + " " + word;
}

std::string ModuleFoundText() {
    if (QarnInitOk == 1) return "Модуль «Qarn» подключён";
    // A name without QarnInitOk means that a module answered but is not the expected one.
    if (ModuleName[0] != '\0')
        return "Найден модуль «" + std::string(ModuleName) +
               "», а программа работает только с «Qarn»";
    return kNoModuleText;
}

std::string ModuleFailure(const char *action, DWORD error) {
    if (QarnInitOk != 1) return kNoModuleText;
    return std::string(action) + ": " + ErrorReason(error);
}
