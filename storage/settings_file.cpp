#include "storage/settings_file.h"

#include "app/shared_state.h"
#include "platform/ui/ui.h"
#include "storage/atomic_file.h"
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

}  // namespace

void SaveParm() {
    AtomicFile file;
    if (!AtomicFileOpen(file, cfg_file)) {
        MessagePopup("ERROR", "Can't open file for saving");
        return;
    }
    for (const SettingsField &field : kSettingsFields) WriteField(file, field);
    if (!AtomicFileCommit(file)) {
        MessagePopup("ERROR", "Can't write file for saving");
        return;
    }
    MessagePopup("Информация", "Сохранение прошло успешно");
}

void LoadParm() {
    unsigned char bytes[kSettingsFileBytes];
    const int fd = OpenForReading(cfg_file);
    const long long got = fd < 0 ? -1 : ReadUpTo(fd, bytes, sizeof bytes);
    CloseFile(fd);
    if (got < 0) {
        MessagePopup("ERROR", "Can't open file for reading");
        return;
    }
    ParseSettings(bytes, static_cast<std::size_t>(got));
}

int SAVE_F(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) SaveParm();
    return 0;
}
