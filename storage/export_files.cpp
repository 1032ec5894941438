/*
 * Exports the graph as a picture and the current block as CSV or WAV. The picture is taken from
 * the graph control itself, so it needs no data block and makes no check for a run. The two data
 * exports share one path: confirm there is a block, ask for a name, confirm again, build the whole
 * file in memory and write it out. Results appear on the status line, with a message box added on
 * failure.
 */
#include "storage/export_files.h"

#include <strings.h>
#include <cstring>
#include <string>
#include <vector>

#include "formats/block_export.h"
#include "formats/file_error.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "state/status_leds.h"
#include "storage/block_files.h"

namespace {

constexpr const char *kError = "ОШИБКА";

bool EndsWith(const std::string &text, const char *ending) {
    const std::size_t n = std::strlen(ending);
    // The length test comes first so that the pointer cannot land before the start of a short
    // name. Case is ignored, so "A.SVG" counts as ".svg".
    return text.size() >= n && ::strcasecmp(text.c_str() + text.size() - n, ending) == 0;
}

// The picture's format by the name's ending; a name with none of them becomes a PNG.
int PictureFormat(std::string *path) {
    if (EndsWith(*path, ".svg")) return VAL_SVG;
    if (EndsWith(*path, ".pdf")) return VAL_PDF;
    // An unknown ending is kept and extended: "run.txt" becomes "run.txt.png", while "run.PNG"
    // stays as it is. The caller must use the changed path for saving and for messages.
    if (!EndsWith(*path, ".png")) *path += ".png";
    return VAL_PNG;
}

void Refuse(const std::string &status, const char *box) {
    ShowStatus(status.c_str());
    MessagePopup(kError, box);
}

// The block, if there is one to export.
bool BlockToExport(DataBlockHeader *block) {
    // This refusal shows its own box, so callers simply return when they get false.
    if (RefusedWhileAcquiring()) return false;
    *block = CurrentBlock();
    // Tested on the snapshot just taken; the exporters derive their sizes from it, so an
    // inconsistent block must not reach them.
    if (DataOn == 0 || !IsConsistentBlock(*block)) {
        Refuse("Данные не выгружены: нет ни собранного, ни загруженного блока", "Нечего сохранять");
        return false;
    }
    return true;
}

void Written(bool done, int error, const std::string &what, const char *path) {
    if (!done) {
        Refuse(what + " не записан в " + path + ": " + FileErrorText(error),
               "Не могу записать файл");
        return;
    }
    ShowStatus((what + " записан в " + path).c_str());
}

// The frame rate of the block's channels: the module's report for the last configured
// run, which the spectrum also takes (a data file does not hold it).
double BlockRateHz() {
    // RealRate is in kilohertz, so 120.0 gives 120000.
    return RealRate * 1000.0;
}

}  // namespace

int EXPORT_GRAPH_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    char chosen[MAX_PATHNAME_LEN];
    if (!AskForFile("Сохранить график как рисунок (PNG, SVG, PDF)", "*.png", "*.svg;*.pdf",
                    VAL_SAVE_BUTTON, 0, 1, chosen))
        return 0;
    std::string path = chosen;
    // Must run before the save, because it may append the ending that the written file will carry.
    const int format = PictureFormat(&path);
    // Zero means success here, unlike the bool results of the block writers.
    if (SaveGraphImage(ManualPanelHandle, MAIN_GRAPH, path.c_str(), format) != 0) {
        Refuse("График не записан в " + path, "Не могу записать файл");
        return 0;
    }
    ShowStatus(("График записан в " + path).c_str());
    return 0;
}

int EXPORT_CSV_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    DataBlockHeader block;
    if (!BlockToExport(&block)) return 0;
    char path[MAX_PATHNAME_LEN];
    if (!AskForFile("Выгрузить блок в CSV", "*.csv", "", VAL_SAVE_BUTTON, 1, 1, path)) return 0;
    // Besides checking for a run, this takes the description again, so that it matches what Data
    // holds now and not what it held before the dialog.
    if (!BlockToExport(&block)) return 0;  // a run may have begun meanwhile
    // The text is complete before the file is touched, so Data is not read during the writing.
    const std::string csv = BlockCsv(block, Data, BlockRateHz());
    int error = 0;
    Written(WriteWholeFile(path, csv.data(), csv.size(), &error), error, "Блок в CSV", path);
    return 0;
}

int EXPORT_WAV_F(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    DataBlockHeader block;
    if (!BlockToExport(&block)) return 0;
    char path[MAX_PATHNAME_LEN];
    if (!AskForFile("Выгрузить блок в WAV", "*.wav", "", VAL_SAVE_BUTTON, 1, 1, path)) return 0;
    // Repeated for the same reason as in the CSV export: the header and Data must belong to the
    // same block.
    if (!BlockToExport(&block)) return 0;
    // The samples are binary, hence a byte vector whose size sets the length written.
    const std::vector<unsigned char> wav = BlockWav(block, Data, BlockRateHz());
    int error = 0;
    Written(WriteWholeFile(path, wav.data(), wav.size(), &error), error, "Блок в WAV", path);
    return 0;
}
