// The analogue threshold is compared with codes of its range: beyond the range's full
// scale it is clipped to it (and the user told), never wrapped to the opposite sign.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "acquisition/adc_config.h"
#include "acquisition/run_control.h"
#include "devlink/module_commands.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/trace_tools.h"
#include "wrapper/qarn_wrapper.h"

namespace {

struct CodeCase {
    double volts;
    int gain;
    int code;
};

TEST(ThresholdCodeTest, StaysWithinTheFullScaleOfItsRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const CodeCase cases[] = {
        {0.25, 2, 1023},      {-0.25, 2, -1023}, {0.16, 3, 2047},   {-0.16, 3, -2047},
        {3.0, 3, 2047},       {-3.0, 3, -2047},  {5.0001, 0, 2047}, {1e300, 1, 2047},
        {-inf, 1, -2047},     {0.1, 3, 1279},    {1.0, 4, 0},       {1.0, -1, 0},
        {std::nan(""), 0, 0},
    };
    for (const CodeCase &c : cases)
        EXPECT_EQ(ThresholdCode(c.volts, c.gain), c.code) << c.volts << " V, range " << c.gain;
}

class ThresholdTest : public AcquisitionTest {
  protected:
    void Analogue(int gain, double volts, int below) {
        SynchroMode = 2;
        SynchroAdChannel = 7;
        SynchroAdGain = gain;
        SynchroAdMode = 0;          // a level
        SynchroAdSubMode1 = below;  // 0 above, 1 below the threshold
        SynchroAdPorog = volts;
    }
    void TearDown() override {
        SynchroMode = 0;
        AcquisitionTest::TearDown();
    }
    // The threshold field of the last parameter block the module was given.
    int SentThreshold() {
        const auto lines = testsupport::TraceLines(
            Trace(), {"CTL ", "in=" + testsupport::RequestHex(0, qarn::kCmdFillAdcPars, 0)});
        if (lines.empty()) return 99999;
        const auto bytes = testsupport::HexBytes(testsupport::TraceField(lines.back(), "out"));
        if (bytes.size() != sizeof(ADC_PARS_QARN)) return 99999;
        ADC_PARS_QARN block;
        std::memcpy(&block, bytes.data(), sizeof block);
        return block.SynchroAdPorog;
    }
    int Configure() {
        ADC_PARS_QARN block{};
        int n = 0;
        return ConfigureAdc(ChannelOn, ChannelArrayGain, block, n);
    }
};

TEST_F(ThresholdTest, BeyondItsRangeIsClippedAndSaidButTheSettingStays) {
    Start({});
    Channels({7}, 100, 3);
    Analogue(3, 3.0, 0);
    ASSERT_EQ(Configure(), 0);
    EXPECT_EQ(SentThreshold(), 2047);
    EXPECT_EQ(AdcConfigNote(),
              "Порог синхронизации 3 В вне диапазона ±0.16 В: при сборе взят порог 0.16 В");
    EXPECT_EQ(SynchroAdPorog, 3.0);

    Analogue(1, -4.5, 0);
    ASSERT_EQ(Configure(), 0);
    EXPECT_EQ(SentThreshold(), -2047);
    EXPECT_EQ(AdcConfigNote(),
              "Порог синхронизации -4.5 В вне диапазона ±1.6 В: при сборе взят порог -1.6 В");

    Analogue(3, 0.16, 0);
    ASSERT_EQ(Configure(), 0);
    EXPECT_EQ(SentThreshold(), 2047);
    EXPECT_EQ(AdcConfigNote(), "") << "the full scale itself is within the range";

    // Another start condition does not use the threshold.
    Analogue(3, 3.0, 0);
    SynchroMode = 0;
    ASSERT_EQ(Configure(), 0);
    EXPECT_EQ(AdcConfigNote(), "");
}

// -3 V on the 0.16 V range, "below": wrapped to the opposite sign it would be met by
// 0 V at once; clipped, it waits until the input goes below the range.
TEST_F(ThresholdTest, ANegativeThresholdBeyondItsRangeWaitsForTheBottomOfTheRange) {
    Start({"--signal", "7:dac"});
    Channels({7}, 2000, 3);
    Analogue(3, -3.0, 1);
    std::thread mover([] {
        QarnModuleInterface *other = WQarnCreateInstance();
        WQarnOpenOrvDevice(other, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::int16_t code = -1000;  // -2.44 V
        WQarnDAC_SAMPLE(other, &code, 0);
        WQarnReleaseOrvDevice(other);
    });
    RunSoft();
    mover.join();
    ASSERT_EQ(StatusColor(), kColorGreen);
    ASSERT_EQ(DataNPoints, 2000);
    for (int i = 0; i < DataNPoints; ++i) ASSERT_EQ(Data[i], -2048) << "sample " << i;
    EXPECT_EQ(SynchroAdPorog, -3.0);
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT),
              "Порог синхронизации -3 В вне диапазона ±0.16 В: при сборе взят порог -0.16 В")
        << "the pass says which threshold it used";

    // A later pass that needs no clipping says nothing of it.
    SynchroMode = 0;
    RunSoft();
    ASSERT_EQ(StatusColor(), kColorGreen);
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT), "");
}

}  // namespace
