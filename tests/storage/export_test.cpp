// The exports of the main panel: the graph as a picture, the block as CSV and WAV; and
// what the program remembers between runs (the window, the last folder).
#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "formats/block_export.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "storage/block_files.h"
#include "storage/export_files.h"
#include "storage/window_memory.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/program_env.h"

namespace {

using testsupport::ReadFileBytes;

// Presses the export controls by calling their callbacks directly. SetUp leaves no block in place,
// so a test that needs one has to call PutTwoChannels first.
class ExportTest : public StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        AcquisitionBusy = 0;
        DataOn = 0;
        // In kHz: the exports below are expected to state 120000 Hz.
        RealRate = 120.0;
    }
    void TearDown() override {
        DiscardPanel(ManualPanelHandle);
        StorageTest::TearDown();
    }
    // Channels 2 and 5, 500 frames.
    void PutTwoChannels() {
        // Indices count from 0, while the CSV header counts from 1: channels 2 and 5 appear there
        // as Ch3 and Ch6. Their gains 1 and 3 give the 1.6 V and 0.16 V ranges.
        const int on[8] = {0, 0, 1, 0, 0, 1, 0, 0};
        const int gains[8] = {0, 0, 1, 0, 0, 3, 0, 0};
        // k is the position among the channels that are on. The first rises from -250 to 249 and
        // the second falls from 2047 to 1548, so no value is shared and swapped channels would
        // show.
        testsupport::PutBlock(on, gains, 500,
                              [](int i, int k) { return k == 0 ? i - 250 : 2047 - i; });
    }
    int Press(CtrlCallbackPtr callback) {
        return callback(ManualPanelHandle, 0, EVENT_COMMIT, nullptr, 0, 0);
    }
};

TEST_F(ExportTest, WithoutABlockThereIsNothingToExport) {
    Press(EXPORT_CSV_F);
    Press(EXPORT_WAV_F);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Box("ОШИБКА", "Нечего сохранять"),
                                                    Box("ОШИБКА", "Нечего сохранять")}));
    // The refusal comes before the dialog: no file name was asked for.
    EXPECT_TRUE(qarn::ui::testing::TakeFileDialogs().empty());
}

TEST_F(ExportTest, TheBlockGoesToCsvAndWavAtTheModulesRate) {
    PutTwoChannels();
    // Answered without an extension; the export adds ".csv" itself.
    qarn::ui::testing::QueueFileAnswer(dir_.file("block"));
    Press(EXPORT_CSV_F);
    const std::string csv = ReadFileBytes(dir_.file("block.csv"));
    EXPECT_EQ(csv, BlockCsv(CurrentBlock(), Data, 120000.0));
    // The header is also spelled out as text, because the comparison above takes its expected
    // value from BlockCsv itself.
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "Ch3 codes (range 1.6 V = 2048 codes; rate 120000 Hz),"
              "Ch6 codes (range 0.16 V = 2048 codes; rate 120000 Hz)");
    EXPECT_NE(Status().find("Блок в CSV записан в " + dir_.file("block.csv")), std::string::npos);

    qarn::ui::testing::QueueFileAnswer(dir_.file("block.wav"));
    Press(EXPORT_WAV_F);
    const std::string wav = ReadFileBytes(dir_.file("block.wav"));
    // A 44-byte header, then 500 frames of two channels at two bytes a sample.
    ASSERT_EQ(wav.size(), 44u + 2 * 1000);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    for (int i = 0; i < 1000; ++i) {
        // Going through unsigned char keeps a byte above 127 from being sign-extended. For
        // example, -250 is stored as 06 FF, which joins to 65286 and becomes -250 again as a
        // 16-bit value.
        const auto low = static_cast<unsigned char>(wav[44 + 2 * i]);
        const auto high = static_cast<unsigned char>(wav[45 + 2 * i]);
        ASSERT_EQ(static_cast<std::int16_t>(low | (high << 8)), Data[i]) << i;
    }
    const auto dialogs = qarn::ui::testing::TakeFileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].fileSpec, "*.csv");
    EXPECT_EQ(dialogs[1].fileSpec, "*.wav");
    EXPECT_EQ(dialogs[1].directory, dir_.path())
        << "the next dialog starts where the last file went";
}

TEST_F(ExportTest, NoExportReadsTheBlockWhileARunHoldsIt) {
    PutTwoChannels();
    AcquisitionBusy = 1;
    Press(EXPORT_CSV_F);
    Press(EXPORT_WAV_F);
    // Cleared before the checks, so a failure cannot leave the program looking busy.
    AcquisitionBusy = 0;
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{Box("ОШИБКА", "Идёт сбор данных, повторите позже"),
                                        Box("ОШИБКА", "Идёт сбор данных, повторите позже")}));
    EXPECT_TRUE(qarn::ui::testing::TakeFileDialogs().empty())
        << "refused before a file is asked for";
}

TEST_F(ExportTest, TheGraphBecomesAPictureOfTheKindItsNameSays) {
    DisplayPanel(ManualPanelHandle);
    // A name without an extension gets ".png"; a known extension is kept as typed and recognised
    // in capitals too. Only the opening bytes are compared, enough to tell the three formats
    // apart.
    const struct {
        const char *answer;
        const char *file;
        std::string magic;
    } cases[] = {{"graph", "graph.png", "\x89PNG"},
                 {"graph.svg", "graph.svg", "<?xml"},
                 {"graph.PDF", "graph.PDF", "%PDF"}};
    for (const auto &c : cases) {
        qarn::ui::testing::QueueFileAnswer(dir_.file(c.answer));
        Press(EXPORT_GRAPH_F);
        EXPECT_EQ(ReadFileBytes(dir_.file(c.file)).substr(0, c.magic.size()), c.magic) << c.file;
    }
    qarn::ui::testing::QueueFileAnswer(dir_.file("missing/graph.png"));
    Press(EXPORT_GRAPH_F);
    // Messages are first read here, so this single box also shows that the three exports above
    // raised none.
    EXPECT_EQ(Messages(), std::vector<std::string>{Box("ОШИБКА", "Не могу записать файл")});
    EXPECT_EQ(StartFolder(), dir_.path()) << "a folder that is not there is not remembered";
}

TEST_F(ExportTest, TheWindowsPlaceAndSizeAreRememberedForTheNextRun) {
    DisplayPanel(ManualPanelHandle);
    SetPanelAttribute(ManualPanelHandle, ATTR_HEIGHT, 700);
    SetPanelAttribute(ManualPanelHandle, ATTR_LEFT, 3);
    SetPanelAttribute(ManualPanelHandle, ATTR_TOP, 5);
    int place[4] = {};
    const int attributes[4] = {ATTR_LEFT, ATTR_TOP, ATTR_WIDTH, ATTR_HEIGHT};
    // The width was never set, so the expected values are read back from the panel instead of
    // being written down.
    for (int i = 0; i < 4; ++i) GetPanelAttribute(ManualPanelHandle, attributes[i], &place[i]);
    EXPECT_EQ(place[3], 700);
    RememberWindow(ManualPanelHandle);
    const std::string kept = ReadFileBytes(RememberedFile());
    // Searching for the four lines as one string checks their order and that nothing stands
    // between them.
    EXPECT_NE(kept.find("left=" + std::to_string(place[0]) +
                        "\ntop=5\nwidth=" + std::to_string(place[2]) + "\nheight=700\n"),
              std::string::npos)
        << kept;
    EXPECT_EQ(RememberedFile().rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u);

    // A second panel plays the next run. It can take its place only from the file RememberWindow
    // has just written, so the save has to come first.
    const int next = testsupport::LoadMainPanel();
    RestoreWindow(next);
    for (int i = 0; i < 4; ++i) {
        int value = -1;
        GetPanelAttribute(next, attributes[i], &value);
        EXPECT_EQ(value, place[i]) << i;
    }
    DiscardPanel(next);
}

}  // namespace
