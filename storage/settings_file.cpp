/*
 * Writes the shared settings to cfg_file as one block of fixed size and reads them back, telling
 * the user the outcome. Saving passes a snapshot through EncodeSettings into an atomic file, which
 * takes effect only at the commit. Loading parses into a copy of the current settings and
 * publishes it with TakeSettings as the last step, so a failed open or read leaves the shared
 * state alone.
 */
#include "storage/settings_file.h"

#include <cerrno>
#include <string>

#include "formats/atomic_file.h"
#include "formats/file_error.h"
#include "formats/file_read.h"
#include "formats/settings_format.h"
#include "platform/ui/ui.h"
#include "state/shared_state.h"
#include "state/status_leds.h"
#include "storage/settings_state.h"

namespace {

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
    unsigned char bytes[kSettingsFileBytes];
    EncodeSettings(CurrentSettings(), bytes);
    AtomicFileWrite(file, bytes, 1, sizeof bytes);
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
    // A failed open skips the read, so error still holds the reason for the open failure when it
    // is tested below.
    const long long got = fd < 0 ? -1 : ReadUpTo(fd, bytes, sizeof bytes, &error);
    CloseFile(fd);
    // Before the first save there is no file: that is no error, the start values hold.
    if (fd < 0 && error == ENOENT) {
        AddStatus(("Файла настроек " + std::string(cfg_file) +
                   " ещё нет: действуют настройки по умолчанию")
                      .c_str());
        return;
    }
    // A missing file has already returned; what is left is any other open failure or a failed
    // read.
    if (got < 0) {
        AddStatus(("Файл настроек " + std::string(cfg_file) +
                   " не прочитан: " + FileErrorText(error) + "; настройки не изменены")
                      .c_str());
        MessagePopup("ERROR", "Can't open file for reading");
        return;
    }
    // Starting from the current values means that a field ParseSettings does not fill goes back
    // unchanged.
    SettingsRecord record = CurrentSettings();
    ParseSettings(bytes, static_cast<std::size_t>(got), record);
    TakeSettings(record);
}

int SAVE_F(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) SaveParm();
    return 0;
}
