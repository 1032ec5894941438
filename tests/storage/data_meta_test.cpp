// The metadata the program keeps beside a data file: written with every save, read with
// every load, and the rate it gives is the one a loaded block's spectrum is drawn at.
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/spektr.h"
#include "formats/data_meta.h"
#include "platform/ui/ui.h"
#include "state/data_meta.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "storage/data_file.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/program_env.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// At 120 kHz these points last 0.1 s and hold exactly 100 periods of the 1 kHz sine, so its peak
// falls on a spectrum bin: the bins are 120000 / 12000 = 10 Hz apart and 1000 Hz is bin 100.
constexpr int kPoints = 12000;

// A 1 kHz sine on channel 0 (5 V range), sampled at 120 kHz.
void PutSine() {
    const int on[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const int gains[8] = {};
    testsupport::PutBlock(on, gains, kPoints, [](int i, int) {
        // One period takes 120 samples, and the amplitude of 1500 codes stays inside the 2048-code
        // range.
        return std::lround(1500 * std::sin(2 * std::numbers::pi * 1000.0 * i / 120000.0));
    });
}

// Describes the block PutSine publishes. The expected metadata is encoded from this header and
// compared byte for byte, so a change to PutSine has to be repeated here.
DataBlockHeader SineHeader() {
    DataBlockHeader h;
    h.on = 1;
    h.channels = 1;
    h.points = kPoints;
    h.rate = 1000;
    h.channelOn[0] = 1;
    return h;
}

// The time and program strings are fixed, so the encoded text is the same on every run.
DataFileMeta TakenAt120kHz() {
    DataFileMeta m;
    m.frameRateKhz = 120.0;
    m.adcRateKhz = 120.0;
    m.interFrameDelayMs = 0.0;
    m.module = "Qarn";
    m.start.mode = StartMode::kNone;
    m.acquiredAt = "2025-03-01T09:30:00Z";
    m.program = "qarn_test 0.1";
    return m;
}

// Saves and loads go through the panel's own callbacks, with the file dialog answered in advance.
// The rate, the metadata and the block are globals, so both SetUp and TearDown put them back.
class DataMetaTest : public StorageTest {
  protected:
    void SetUp() override {
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        StorageTest::SetUp();
        AcquisitionBusy = 0;
        SoftChannel = 0;
        GraphType = 0;
        DataMeta = DataFileMeta{};
    }
    void TearDown() override {
        DataOn = 0;
        DataMeta = DataFileMeta{};
        // Two tests lower this to 2.325, which would otherwise carry over into later tests of the
        // same process.
        RealRate = 120.0;
        GraphType = 0;
        DiscardPanel(ManualPanelHandle);
        ManualPanelHandle = 0;
        StorageTest::TearDown();
    }
    void SaveAs(const std::string &name) {
        // The answer has to be queued before the callback runs, because the callback asks for the
        // file name while it is running.
        qarn::ui::testing::QueueFileAnswer(dir_.file(name));
        SAVE_FILE_F(ManualPanelHandle, 0, EVENT_COMMIT, nullptr, 0, 0);
    }
    void Load(const std::string &name) {
        qarn::ui::testing::QueueFileAnswer(dir_.file(name));
        LOAD_FILE_F(ManualPanelHandle, 0, EVENT_COMMIT, nullptr, 0, 0);
    }
    double PeakShown() const {
        return testsupport::DoubleOf(ManualPanelHandle, MAIN_SPECTRUM_AUX_1);
    }
};

TEST_F(DataMetaTest, ASaveWritesHowTheBlockWasTakenBesideIt) {
    PutSine();
    DataMeta = TakenAt120kHz();
    SaveAs("run.dat");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Status(), "Данные сохранены в " + dir_.file("run.dat"));
    EXPECT_EQ(ReadFileBytes(dir_.file("run.dat.json")),
              EncodeDataMeta(TakenAt120kHz(), SineHeader(), "run.dat"));
}

// The case that made the metadata necessary: a 1 kHz sine taken at 120 kHz, loaded while
// the module runs at 2.325 kHz, showed its peak at 19.4 Hz.
TEST_F(DataMetaTest, ALoadedBlockIsDrawnAtTheRateItWasTakenAt) {
    PutSine();
    DataMeta = TakenAt120kHz();
    SaveAs("run.dat");
    // The block, its metadata and the rate are all changed before the load, so the values checked
    // below can come only from the two files.
    DataOn = 0;
    DataMeta = DataFileMeta{};
    RealRate = 2.325;
    GraphType = 1;
    Load("run.dat");
    EXPECT_EQ(Status(), "Загружен файл " + dir_.file("run.dat"));
    EXPECT_TRUE(DataMeta == TakenAt120kHz());
    EXPECT_EQ(DataRateHz(), 120000.0);
    // The tolerance is one bin, 10 Hz. A peak placed by the current 2.325 kHz would be far outside
    // it.
    EXPECT_NEAR(PeakShown(), 1000.0, 120000.0 / kPoints);
}

TEST_F(DataMetaTest, WithoutMetadataTheStatusLineSaysWhatTheAxisFollows) {
    PutSine();
    SaveAs("run.dat");
    std::filesystem::remove(dir_.file("run.dat.json"));
    RealRate = 2.325;
    GraphType = 1;
    Load("run.dat");
    // Absent metadata is no error: the load shows no box and the note goes to the status line.
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Status(), "Загружен файл " + dir_.file("run.dat") + "; метаданных " +
                            dir_.file("run.dat.json") +
                            " нет: частоты взяты из текущей частоты кадра 2.325 кГц, а не из той, "
                            "с которой блок снят");
    EXPECT_FALSE(DataRateKnown());
    // The axis now follows the current rate: 1000 * 2.325 / 120 = 19.375 Hz, within one bin of
    // 2325 / 12000, about 0.19 Hz.
    EXPECT_NEAR(PeakShown(), 1000.0 * 2.325 / 120.0, 2325.0 / kPoints);
}

TEST_F(DataMetaTest, MetadataOfAnotherBlockIsRefusedAndTheFileStillLoads) {
    PutSine();
    DataMeta = TakenAt120kHz();
    SaveAs("run.dat");
    DataBlockHeader other = SineHeader();
    // The point count is the one field that differs, 5 against 12000, so it alone causes the
    // refusal.
    other.points = 5;
    WriteFileBytes(dir_.file("run.dat.json"), EncodeDataMeta(TakenAt120kHz(), other, "run.dat"));
    // A known rate is put in place before the load, so DataRateKnown() turning false shows that
    // the load cleared it.
    DataMeta = TakenAt120kHz();
    Load("run.dat");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(DataOn, 1);
    EXPECT_FALSE(DataRateKnown());  // nothing of the other block's is taken
    EXPECT_NE(Status().find("; метаданные " + dir_.file("run.dat.json") +
                            " не приняты (метаданные описывают другой блок: 5 точек, а в файле "
                            "данных 12000): частоты взяты из текущей частоты кадра"),
              std::string::npos)
        << Status();
}

// What is not known is not made up: saved again, a block without metadata says so.
TEST_F(DataMetaTest, ABlockLoadedWithoutMetadataIsSavedWithItsRateUnknown) {
    PutSine();
    SaveAs("run.dat");
    std::filesystem::remove(dir_.file("run.dat.json"));
    // Metadata left from an earlier block must not reach again.dat.json, where the default,
    // unknown values are expected.
    DataMeta = TakenAt120kHz();
    Load("run.dat");
    SaveAs("again.dat");
    EXPECT_EQ(ReadFileBytes(dir_.file("again.dat")), ReadFileBytes(dir_.file("run.dat")));
    EXPECT_EQ(ReadFileBytes(dir_.file("again.dat.json")),
              EncodeDataMeta(DataFileMeta{}, SineHeader(), "again.dat"));
}

TEST_F(DataMetaTest, AMetadataFileThatCannotBeWrittenIsReportedAndTheDataStays) {
    PutSine();
    // A directory under the metadata's name makes that write fail while the name of the data file
    // stays free.
    std::filesystem::create_directory(dir_.file("run.dat.json"));
    SaveAs("run.dat");
    EXPECT_EQ(Messages(),
              std::vector<std::string>{Box("ОШИБКА", "Не могу записать файл метаданных")});
    // rfind with position 0 compares the beginning of the line; the reason after the last colon is
    // left open.
    EXPECT_EQ(Status().rfind("Данные сохранены в " + dir_.file("run.dat") +
                                 ", но не их метаданные " + dir_.file("run.dat.json") + ": ",
                             0),
              0u)
        << Status();
    // An 80-byte header and two bytes for each point: 24080 bytes.
    EXPECT_EQ(ReadFileBytes(dir_.file("run.dat")).size(), 80u + 2 * kPoints);
}

}  // namespace
