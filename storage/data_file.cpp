/*
 * Saves the current block with a metadata file beside it, and loads such a pair back. Loading goes
 * through a staging buffer: the header is checked, the codes are read and decoded, the metadata is
 * consulted, and only then are Data, its description and DataMeta replaced together. A failed load
 * therefore leaves the shown block intact. A missing or refused metadata file does not stop a
 * load; it only adds a note to the status line. Both actions run on a commit event and return 0
 * whatever the outcome.
 */
#include "storage/data_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/draw_ctrl.h"
#include "display/graph_screen.h"
#include "formats/data_file_write.h"
#include "formats/data_format.h"
#include "formats/data_meta.h"
#include "formats/file_error.h"
#include "formats/file_read.h"
#include "platform/ui/ui.h"
#include "state/data_meta.h"
#include "state/shared_state.h"
#include "state/status_leds.h"
#include "storage/block_files.h"

namespace {

// A file is read and checked here; Data is replaced only by a good one.
std::int16_t StagingCodes[kDataCapacity];

constexpr const char *kError = "ОШИБКА";

// Call only after ReadDataFile reported Good for this same header, since the copy length comes
// from it and the codes from the staging buffer. The description must change together with Data,
// or drawing would read the new codes with the old channel layout.
void PublishBlock(const DataBlockHeader &h) {
    std::copy(StagingCodes, StagingCodes + BlockCodeCount(h), Data);
    DataOn = h.on;
    DataNch = h.channels;
    DataNPoints = h.points;
    DataRate = h.rate;
    std::copy(h.channelOn, h.channelOn + 8, DrawChanOn);
    std::copy(h.gain, h.gain + 8, DrawGain);
}

// Unreadable means the system reported an error; Damaged means the bytes were read but do not form
// an acceptable block. Each gets its own message box.
enum class ReadOutcome { Good, Unreadable, Damaged };

struct ReadResult {
    // Starting as Damaged lets the format checks set only the reason; success has to be stated
    // explicitly.
    ReadOutcome outcome = ReadOutcome::Damaged;
    std::string why;  // for the status line when not Good
};

// Checks run from the cheapest to the costliest, and no codes are read until the header is
// accepted. The header argument is meaningful only when the outcome is Good. Once the file is
// open, every branch falls through to the single close at the end.
ReadResult ReadDataFile(const char *path, DataBlockHeader &header) {
    int error = 0;
    const int fd = OpenForReading(path, &error);
    if (fd < 0) return {ReadOutcome::Unreadable, FileErrorText(error)};
    unsigned char head[kDataHeaderBytes];
    long long got = ReadUpTo(fd, head, sizeof head, &error);
    ReadResult result;
    // The negative result must be tested first: cast to an unsigned size it would look like a huge
    // length and pass the next check.
    if (got < 0) {
        result = {ReadOutcome::Unreadable, FileErrorText(error)};
    } else if (static_cast<std::size_t>(got) < kDataHeaderBytes) {
        result.why = "файл короче заголовка в 80 байт";
    } else if (!ParseDataHeader(head, static_cast<std::size_t>(got), header)) {
        result.why = "заголовок не описывает блок, который программа может принять";
    } else if (ContentOf(header) == BlockContent::Nothing) {
        result.why = "заголовок описывает блок без данных";
    } else if (ContentOf(header) == BlockContent::EmptyPass) {
        // The program writes an empty block as its header alone.
        unsigned char more = 0;
        // Asking for one byte more is enough to tell whether the file ends at its header.
        got = ReadUpTo(fd, &more, 1, &error);
        if (got < 0)
            result = {ReadOutcome::Unreadable, FileErrorText(error)};
        else if (got > 0)
            result.why = "за заголовком пустого блока есть ещё байты";
        else
            result.outcome = ReadOutcome::Good;
    } else {
        // Each code takes two bytes, so a header describing 8000 codes requires 16000 bytes.
        const std::size_t bytes = BlockCodeCount(header) * 2;
        got = ReadUpTo(fd, StagingCodes, bytes, &error);
        if (got < 0) {
            result = {ReadOutcome::Unreadable, FileErrorText(error)};
        } else if (static_cast<std::size_t>(got) != bytes) {
            // A short read ends up here even though no system error occurred, for example when the
            // file was cut off while being copied.
            result.why = "в файле меньше отсчётов, чем указано в заголовке";
        } else {
            // Decodes in place: source and destination are the same buffer, so DecodeCodes must
            // read each pair of bytes before overwriting it.
            DecodeCodes(reinterpret_cast<const unsigned char *>(StagingCodes), bytes / 2,
                        StagingCodes);
            result.outcome = ReadOutcome::Good;
        }
    }
    CloseFile(fd);
    return result;
}

// The status line says why, in the user's words, before the box is answered.
void Refuse(const std::string &status, const char *box) {
    ShowStatus(status.c_str());
    MessagePopup(kError, box);
}

std::string KiloHertz(double khz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", khz);
    return text;
}

// The metadata beside a data file just read. Without it (or when it is refused) nothing
// is known of how the block was taken, and the status line says what the frequencies
// will be taken from instead.
DataFileMeta ReadMeta(const char *path, const DataBlockHeader &header, std::string &note) {
    DataFileMeta meta;
    std::string why;
    const std::string metaPath = DataMetaPath(path);
    // Built before the outcome is known because all three notes end with it. It quotes RealRate as
    // it stands at load time.
    const std::string fallback = "частоты взяты из текущей частоты кадра " + KiloHertz(RealRate) +
                                 " кГц, а не из той, с которой блок снят";
    switch (ReadDataMetaFile(path, header, meta, why)) {
        case DataMetaRead::kRead:
            // Metadata can be accepted and still lack a rate; the other fields are kept, and only
            // the frequencies fall back.
            if (!meta.frameRateKhz)
                note = "; в метаданных " + metaPath + " нет частоты: " + fallback;
            return meta;
        case DataMetaRead::kAbsent:
            note = "; метаданных " + metaPath + " нет: " + fallback;
            // Returns a fresh record, not meta, so nothing partly filled by a refused read gets
            // out.
            return DataFileMeta{};
        case DataMetaRead::kRefused:
            note = "; метаданные " + metaPath + " не приняты (" + why + "): " + fallback;
            return DataFileMeta{};
    }
    return DataFileMeta{};
}

}  // namespace

int SAVE_FILE_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || RefusedWhileAcquiring()) return 0;
    const DataBlockHeader block = CurrentBlock();
    // The consistency check also protects the writer, which takes its sizes from this header.
    if (DataOn == 0 || !IsConsistentBlock(block)) {
        Refuse("Данные не сохранены: нет ни собранного, ни загруженного блока", "Нечего сохранять");
        return 0;
    }
    char path[MAX_PATHNAME_LEN];
    if (!AskForFile("Выберите имя файла", "*.dat", "", VAL_SAVE_BUTTON, 1, 1, path)) return 0;
    // The first check is out of date by now, as a run may have started while the dialog was open.
    if (RefusedWhileAcquiring()) return 0;

    const std::string failed = "Данные не сохранены в " + std::string(path) + ": ";
    int error = 0;
    bool opening = false;
    // The opening flag separates a file that could not be created from one that failed during
    // writing, and selects the box text accordingly.
    if (!WriteDataFile(path, block, Data, &error, &opening)) {
        Refuse(failed + FileErrorText(error),
               opening ? "Не могу открыть файл для записи" : "Ошибка записи файла");
        return 0;
    }
    // Written second, so metadata is never saved for a data file that failed. If this step fails,
    // the data file stays and the message says so.
    if (!WriteDataMetaFile(path, DataMeta, block, &error)) {
        Refuse("Данные сохранены в " + std::string(path) + ", но не их метаданные " +
                   DataMetaPath(path) + ": " + FileErrorText(error),
               "Не могу записать файл метаданных");
        return 0;
    }
    ShowStatus(("Данные сохранены в " + std::string(path)).c_str());
    return 0;
}

int LOAD_FILE_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || RefusedWhileAcquiring()) return 0;
    char path[MAX_PATHNAME_LEN];
    if (!AskForFile("Выберите файл", "*.dat", "", VAL_LOAD_BUTTON, 1, 0, path)) return 0;
    if (RefusedWhileAcquiring()) return 0;

    DataBlockHeader header;
    // Works on the staging buffer only, so both refusals below leave the current block and its
    // picture as they were.
    const ReadResult read = ReadDataFile(path, header);
    const std::string failed = "Файл " + std::string(path) + " не загружен: " + read.why;
    switch (read.outcome) {
        case ReadOutcome::Unreadable:
            Refuse(failed, "Не могу открыть файл");
            return 0;
        case ReadOutcome::Damaged:
            Refuse(failed, "Файл повреждён или имеет неверный формат");
            return 0;
        case ReadOutcome::Good:
            break;
    }
    std::string note;
    const DataFileMeta meta = ReadMeta(path, header, note);
    // The block and its metadata are replaced one right after the other, so that DataRateHz does
    // not apply the old block's rate to the new one.
    PublishBlock(header);
    DataMeta = meta;
    ShowStatus(("Загружен файл " + std::string(path) + note).c_str());
    // Redrawing comes last because it must see the new block.
    DrawGraphScreen();
    DrawCtrl();
    return 0;
}
