#include "storage/data_file.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

#include "app/shared_state.h"
#include "display/draw.h"
#include "platform/ui/ui.h"
#include "storage/atomic_file.h"
#include "storage/data_format.h"
#include "storage/file_read.h"
#include "storage/little_endian.h"

namespace {

// A file is read and checked here; Data is replaced only by a good one.
std::int16_t StagingCodes[kDataCapacity];

constexpr const char *kError = "ОШИБКА";

// While a run holds Data, a save must not read it and a load must not write it.
bool RefusedWhileAcquiring() {
    if (AcquisitionBusy == 0) return false;
    MessagePopup(kError, "Идёт сбор данных, повторите позже");
    return true;
}

bool AskForPath(const char *title, int button, int allowMakeDirectory, char *path) {
    char start[MAX_PATHNAME_LEN];
    if (::getcwd(start, sizeof start) == nullptr) std::strcpy(start, ".");
    path[0] = '\0';
    // Any directory, ".dat" only, cancel allowed. A negative answer (the toolkit refused)
    // counts as no choice.
    const int chosen =
        FileSelectPopup(start, "*.dat", "", title, button, 0, 1, 1, allowMakeDirectory, path);
    return chosen > 0;
}

DataBlockHeader CurrentBlock() {
    DataBlockHeader h;
    h.on = DataOn;
    h.channels = DataNch;
    h.points = DataNPoints;
    h.rate = DataRate;
    std::copy(DrawChanOn, DrawChanOn + 8, h.channelOn);
    std::copy(DrawGain, DrawGain + 8, h.gain);
    return h;
}

void PublishBlock(const DataBlockHeader &h) {
    std::copy(StagingCodes, StagingCodes + BlockCodeCount(h), Data);
    DataOn = h.on;
    DataNch = h.channels;
    DataNPoints = h.points;
    DataRate = h.rate;
    std::copy(h.channelOn, h.channelOn + 8, DrawChanOn);
    std::copy(h.gain, h.gain + 8, DrawGain);
}

void WriteCodes(AtomicFile &file, std::size_t count) {
    unsigned char chunk[8192];
    constexpr std::size_t kPerChunk = sizeof chunk / 2;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kPerChunk, count - done);
        for (std::size_t i = 0; i < n; ++i) PutLe16(chunk + 2 * i, Data[done + i]);
        AtomicFileWrite(file, chunk, 2, n);
        done += n;
    }
}

enum class ReadOutcome { Good, Unreadable, Damaged };

ReadOutcome ReadDataFile(const char *path, DataBlockHeader &header) {
    const int fd = OpenForReading(path);
    if (fd < 0) return ReadOutcome::Unreadable;
    unsigned char head[kDataHeaderBytes];
    long long got = ReadUpTo(fd, head, sizeof head);
    ReadOutcome outcome = ReadOutcome::Damaged;
    if (got < 0) {
        outcome = ReadOutcome::Unreadable;
    } else if (ParseDataHeader(head, static_cast<std::size_t>(got), header)) {
        const std::size_t bytes = BlockCodeCount(header) * 2;
        got = ReadUpTo(fd, StagingCodes, bytes);
        if (got < 0) {
            outcome = ReadOutcome::Unreadable;
        } else if (static_cast<std::size_t>(got) == bytes) {
            DecodeCodes(reinterpret_cast<const unsigned char *>(StagingCodes), bytes / 2,
                        StagingCodes);
            outcome = ReadOutcome::Good;
        }
    }
    CloseFile(fd);
    return outcome;
}

}  // namespace

int SAVE_FILE_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || RefusedWhileAcquiring()) return 0;
    const DataBlockHeader block = CurrentBlock();
    if (DataOn == 0 || !IsConsistentBlock(block)) {
        MessagePopup(kError, "Нечего сохранять");
        return 0;
    }
    char path[MAX_PATHNAME_LEN];
    if (!AskForPath("Выберите имя файла", VAL_SAVE_BUTTON, 1, path)) return 0;
    if (RefusedWhileAcquiring()) return 0;

    AtomicFile file;
    if (!AtomicFileOpen(file, path)) {
        MessagePopup(kError, "Не могу открыть файл для записи");
        return 0;
    }
    unsigned char head[kDataHeaderBytes];
    EncodeDataHeader(block, head);
    AtomicFileWrite(file, head, 1, sizeof head);
    WriteCodes(file, BlockCodeCount(block));
    if (!AtomicFileCommit(file)) MessagePopup(kError, "Ошибка записи файла");
    return 0;
}

int LOAD_FILE_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || RefusedWhileAcquiring()) return 0;
    char path[MAX_PATHNAME_LEN];
    if (!AskForPath("Выберите файл", VAL_LOAD_BUTTON, 0, path)) return 0;
    if (RefusedWhileAcquiring()) return 0;

    DataBlockHeader header;
    switch (ReadDataFile(path, header)) {
        case ReadOutcome::Unreadable:
            MessagePopup(kError, "Не могу открыть файл");
            return 0;
        case ReadOutcome::Damaged:
            MessagePopup(kError, "Файл повреждён или имеет неверный формат");
            return 0;
        case ReadOutcome::Good:
            break;
    }
    PublishBlock(header);
    DrawGraphScreen();
    DrawCtrl();
    return 0;
}
