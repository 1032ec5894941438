// One sample of one channel, and the conversion from codes to volts.
#include <gtest/gtest.h>

#include "acquisition/single_sample.h"
#include "platform/ui/ui.h"
#include "state/convert_ad_value.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"

namespace {

// Format 1 scales the code by the full scale of its gain over 2048: code 1000 at gain 1 gives 1000
// * 1.6 / 2048 = 0.78125 V. Format 0 returns the code itself and ignores the gain, so -7 comes
// back unchanged even at gain 9. Formats 2 and -1, and gains 4 and -1 in format 1, give 0.0.
TEST(ConvertAdValueTest, CodesVoltsAndTheRest) {
    struct Case {
        int code, gain, format;
        double expected;
    };
    const Case cases[] = {
        {2047, 0, 1, 4.99755859375}, {-2048, 3, 1, -0.16}, {1000, 1, 1, 0.78125},
        {1, 3, 1, 0.000078125},      {1000, 1, 0, 1000.0}, {1000, 1, 2, 0.0},
        {1000, 1, -1, 0.0},          {1000, 4, 1, 0.0},    {1000, -1, 1, 0.0},
        {-7, 9, 0, -7.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ConvertAdValue(static_cast<std::int16_t>(c.code), c.gain, c.format), c.expected)
            << c.code << " " << c.gain << " " << c.format;
}

class SingleSampleTest : public AcquisitionTest {};

// The precision goes out through the pointer because it has to follow the format: 0 decimals for
// codes, 4 for volts.
double SampleShown(int *precision) {
    *precision = testsupport::AttributeOf(ManualPanelHandle, MAIN_SAMPLE_VALUE, ATTR_PRECISION);
    return testsupport::DoubleOf(ManualPanelHandle, MAIN_SAMPLE_VALUE);
}

TEST_F(SingleSampleTest, ShowsTheCodeOrTheVoltsOfTheChosenChannelAndRange) {
    Start({"--signal", "3:dc:1.0"});
    struct Case {
        int gain, format;
        double shown;
        int precision;
    };
    // 1 V is 410 codes at 5 V full scale and clips at 1.6 V and below.
    const Case cases[] = {{0, 0, 410, 0}, {0, 1, 410 * 5.0 / 2048, 4}, {1, 0, 1280, 0}, {2, 0, 2047, 0},
                          {3, 1, 2047 * 0.16 / 2048, 4}};
    ChannelAd = 3;
    // At gain 0 the code is 1 / 5 * 2048 = 409.6, rounded to 410; at gain 1 it is 1 / 1.6 * 2048 =
    // 1280.
    for (const Case &c : cases) {
        ChannelGain = c.gain;
        AdcFormat = c.format;
        EXPECT_EQ(RunAdchan(), 0);
        int precision = -1;
        EXPECT_DOUBLE_EQ(SampleShown(&precision), c.shown) << c.gain << " " << c.format;
        EXPECT_EQ(precision, c.precision);
        EXPECT_EQ(StatusColor(), kColorGreen);
    }
    // The format is a global that outlives the test, so it goes back to codes.
    AdcFormat = 0;
}

TEST_F(SingleSampleTest, ARefusedSampleTurnsBothLightsRedAndKeepsTheValue) {
    // after=1 lets one sample through: the first run shows 0.5 / 5 * 2048 = 204.8, rounded to 205,
    // and the second is refused.
    Start({"--signal", "0:dc:0.5", "--fault", "refuse:sample,after=1"});
    ChannelAd = 0;
    ChannelGain = 0;
    AdcFormat = 0;
    RunAdchan();
    int precision = 0;
    const double before = SampleShown(&precision);
    EXPECT_DOUBLE_EQ(before, 205.0);
    RunAdchan();
    EXPECT_DOUBLE_EQ(SampleShown(&precision), before);
    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(ErrorColor(), kColorRed);
}

}  // namespace
