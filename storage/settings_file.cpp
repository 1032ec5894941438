#include "storage/settings_file.h"

#include <cerrno>
#include <string>

#include "app/shared_state.h"
#include "display/status_leds.h"
#include "platform/ui/ui.h"
#include "storage/atomic_file.h"
#include "storage/file_error.h"
#include "storage/file_read.h"
#include "storage/little_endian.h"
#include "storage/settings_layout.h"

namespace {

void WriteField(AtomicFile &file, const SettingsField &field) {
    unsigned char bytes[8 * 8];
    const std::size_t width = field.width;
    for (int e = 0; e < field.count; ++e) {
        if (field.ints != nullptr)
            PutLe32(bytes + e * width, field.ints[e]);
        else
            PutLeDouble(bytes + e * width, field.doubles[e]);
    }
    AtomicFileWrite(file, bytes, width, static_cast<std::size_t>(field.count));
}

// The status line says why, in the user's words, before the box is answered.
void SaveFailed(const char *box, int error) {
    ShowStatus(("Настройки не сохранены в " + std::string(cfg_file) + ": " + FileErrorText(error))
                   .c_str());
    MessagePopup("ERROR", box);
}

}  // namespace

void SaveParm() {
    AtomicFile file;
    if (!AtomicFileOpen(file, cfg_file)) {
        SaveFailed("Can't open file for saving", file.error);
        return;
    }
    for (const SettingsField &field : kSettingsFields) WriteField(file, field);
    if (!AtomicFileCommit(file)) {
        SaveFailed("Can't write file for saving", file.error);
        return;
    }
    ShowStatus(("Настройки сохранены в " + std::string(cfg_file)).c_str());
    MessagePopup("Информация", "Сохранение прошло успешно");
}

void LoadParm() {
    unsigned char bytes[kSettingsFileBytes];
    int error = 0;
    const int fd = OpenForReading(cfg_file, &error);
    const long long got = fd < 0 ? -1 : ReadUpTo(fd, bytes, sizeof bytes, &error);
    CloseFile(fd);
    // Before the first save there is no file: that is no error, the start values hold.
    if (fd < 0 && error == ENOENT) {
        AddStatus(("Файла настроек " + std::string(cfg_file) +
                   " ещё нет: действуют настройки по умолчанию")
                      .c_str());
        return;
    }
    if (got < 0) {
        AddStatus(("Файл настроек " + std::string(cfg_file) +
                   " не прочитан: " + FileErrorText(error) + "; настройки не изменены")
                      .c_str());
        MessagePopup("ERROR", "Can't open file for reading");
        return;
    }
    ParseSettings(bytes, static_cast<std::size_t>(got));
}

int SAVE_F(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) SaveParm();
    return 0;
}
