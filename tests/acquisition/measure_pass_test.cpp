// A pass against a real emulator with a known third harmonic: the measurements panel
// shows what the emulator was told to do, and the block's metadata is what the module
// ran, as the saved file keeps it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

#include "acquisition/run_control.h"
#include "analysis/measure_view.h"
#include "display/measure_panel.h"
#include "formats/data_meta.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/data_meta.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "storage/data_file.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"

namespace {

class MeasurePassTest : public AcquisitionTest {
  protected:
    void TearDown() override {
        if (MeasurePanelHandle > 0) DiscardPanel(MeasurePanelHandle);
        MeasurePanelHandle = 0;
        GraphType = 0;
        AcquisitionTest::TearDown();
    }
};

TEST_F(MeasurePassTest, ThePanelShowsTheEmulatorsHarmonicAndTheBlockKeepsItsRates) {
    // A sine at -0.5 dBFS on the 5 V range with HD3 at -70 dBc, sampled at 400 kHz.
    const std::string volts = std::to_string(5.0 * std::pow(10.0, -0.5 / 20));
    Start({"--unpaced", "--signal", "0:sine:14142.1356:" + volts, "--distortion", "0:hd3=-70"});
    const std::string path = testsupport::PanelFilePath();
    ASSERT_EQ(chdir(path.substr(0, path.rfind('/')).c_str()), 0);
    ASSERT_EQ(qarn::ui::testing::Click(ManualPanelHandle, MAIN_MEASURE), 0);
    ASSERT_GT(MeasurePanelHandle, 0);

    Channels({0}, 65536);
    RatekHz = 400.0;
    GraphType = 1;
    RunSoft();
    ASSERT_EQ(StatusColor(), kColorGreen);

    ASSERT_EQ(MeasuredChannel, 0);
    ASSERT_EQ(MeasuredPoints, 65536);
    EXPECT_EQ(MeasuredRateHz, 400000.0);
    const qarn::measure::SpectralFigures &s = ChannelMeasurement.spectrum;
    EXPECT_NEAR(s.thdDb.value, -70.0, 0.3);
    EXPECT_NEAR(s.sfdrDbc.value, 70.0, 0.3);
    EXPECT_NEAR(s.amplitudeDbfs.value, -0.5, 0.01);
    const std::string table = testsupport::TextOf(MeasurePanelHandle, MEAS_TABLE);
    EXPECT_NE(table.find("THD, гармоники 2–6"), std::string::npos);
    const std::string header = testsupport::TextOf(MeasurePanelHandle, MEAS_HEADER);
    EXPECT_NE(header.find("по 400000 Гц\nСнят 20"), std::string::npos) << header;
    EXPECT_NE(header.find(", модуль Qarn, qarn_test 0.1; запуск без условия"), std::string::npos)
        << header;

    EXPECT_EQ(DataMeta.frameRateKhz, 400.0);
    EXPECT_EQ(DataMeta.adcRateKhz, 400.0);
    EXPECT_EQ(DataMeta.interFrameDelayMs, 0.0);
    EXPECT_EQ(DataMeta.module, "Qarn");
    EXPECT_EQ(DataMeta.start.mode, StartMode::kNone);

    // Saved, the metadata says the same.
    const std::string dat = emulator_->dir() + "/pass.dat";
    qarn::ui::testing::QueueFileAnswer(dat);
    SAVE_FILE_F(ManualPanelHandle, 0, EVENT_COMMIT, nullptr, 0, 0);
    DataBlockHeader header1;
    header1.on = 1;
    header1.channels = 1;
    header1.points = 65536;
    header1.rate = Rate;
    header1.channelOn[0] = 1;
    DataFileMeta saved;
    std::string why;
    ASSERT_EQ(ReadDataMetaFile(dat.c_str(), header1, saved, why), DataMetaRead::kRead) << why;
    EXPECT_TRUE(saved == DataMeta);
}

// The rate of a block is the one read back: 24 MHz dividers round 130 kHz to 24000 / 185.
TEST_F(MeasurePassTest, TheBlocksRateIsTheOneTheModuleRan) {
    Start({"--unpaced", "--signal", "2:sine:1000:1"});
    Channels({0, 2}, 2000);
    RatekHz = 130.0;
    RunSoft();
    ASSERT_EQ(StatusColor(), kColorGreen);
    ASSERT_TRUE(DataMeta.adcRateKhz.has_value());
    EXPECT_DOUBLE_EQ(*DataMeta.adcRateKhz, 24000.0 / 185);
    EXPECT_DOUBLE_EQ(*DataMeta.frameRateKhz, 24000.0 / 185 / 2);
    EXPECT_DOUBLE_EQ(DataRateHz(), 24000.0 / 185 / 2 * 1000);
}

}  // namespace
