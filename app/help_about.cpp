/*
 * Builds the Russian help text and shows it in a message box. HelpText reads QarnInitOk and
 * ModuleName on each call, so the module line follows the current state instead of the state at
 * start-up.
 */
#include "app/help_about.h"

#include "platform/ui/ui.h"
#include "state/shared_state.h"

std::string HelpText() {
    // The literals are joined at compile time, so QARN_VERSION has to be a string literal.
    std::string text = "qarn_test " QARN_VERSION " — проверка модуля сбора данных Qarn.\n";
    // Both conditions must hold: an opened module with an empty name gets the not-found line too.
    text += QarnInitOk == 1 && ModuleName[0] != '\0' ? "Модуль: " + std::string(ModuleName) + ".\n"
                                                     : std::string("Модуль не найден.\n");
    text +=
        "\nКлавиши:\n"
        "  Пробел или F5 — сбор данных (пуск и остановка повторов)\n"
        "  Esc — остановить идущий сбор; в окне синхронизации — закрыть его\n"
        "  Ctrl+S — сохранить данные, Ctrl+O — загрузить данные\n"
        "  Ctrl+Q — выход, F1 — эта справка\n"
        "\nГрафик:\n"
        "  колесо мыши — масштаб (над осью — только этой оси)\n"
        "  перетаскивание — сдвиг; правой кнопкой или с Shift — рамка масштаба\n"
        "  двойной щелчок или Home — вернуть оси вида\n"
        "  щелчок — курсор 1, Ctrl+щелчок — курсор 2: разности Δx, Δy, 1/Δx\n"
        "  Delete — убрать курсоры; + и − — масштаб, стрелки — сдвиг\n"
        "  «Принять масштаб» делает увиденное настройками осей вида.\n"
        "\nВыгрузка: график — в PNG, SVG или PDF; блок — в CSV (коды по столбцам) и WAV "
        "(по каналу на вход).";
    return text;
}

int HELP_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The temporary string lives until MessagePopup returns, which keeps the pointer valid during
    // the call.
    MessagePopup("Справка", HelpText().c_str());
    return 0;
}
