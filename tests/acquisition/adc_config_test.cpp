// The configuration sequence, checked in what the module received.
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/adc_config.h"
#include "devlink/module_commands.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/trace_tools.h"

namespace {

using testsupport::HexBytes;
using testsupport::RequestHex;
using testsupport::TraceField;
using testsupport::TraceLines;

// Runs ConfigureAdc against the emulator and judges it by the parameter block recorded in the
// trace, not by the block the function hands back to its caller.
class AdcConfigTest : public AcquisitionTest {
protected:
    void SetUp() override { Start({}); }

    // The parameter blocks the module was asked to use, oldest first.
    std::vector<ADC_PARS_QARN> Filled() {
        std::vector<ADC_PARS_QARN> blocks;
        for (const auto &line : TraceLines(Trace(), {"CTL ", "in=" + RequestHex(0, qarn::kCmdFillAdcPars, 0)})) {
            auto bytes = HexBytes(TraceField(line, "out"));
            // An answer of another length cannot be copied into the structure and is passed over.
            if (bytes.size() != sizeof(ADC_PARS_QARN)) continue;
            ADC_PARS_QARN block;
            std::memcpy(&block, bytes.data(), sizeof block);
            blocks.push_back(block);
        }
        return blocks;
    }

    ADC_PARS_QARN Configure() {
        ADC_PARS_QARN block{};
        int n = 0;
        EXPECT_EQ(ConfigureAdc(ChannelOn, ChannelArrayGain, block, n), 0);
        // The trace grows through the whole test, so the last block belongs to the call just made.
        // An empty trace fails the expectation and yields a zeroed block, which avoids calling
        // back() on an empty vector.
        auto filled = Filled();
        EXPECT_FALSE(filled.empty());
        return filled.empty() ? ADC_PARS_QARN{} : filled.back();
    }
};

TEST_F(AdcConfigTest, TheChannelTableRunsInAscendingChannelOrder) {
    // The channels are named in descending order, yet the table must come out ascending. Each
    // entry is the channel plus 64 times its range: 2 + 64 * 1 = 66 and 5 + 64 * 3 = 197.
    Channels({5, 2}, 1000);
    ChannelArrayGain[5] = 3;
    ChannelArrayGain[2] = 1;
    ADC_PARS_QARN sent = Configure();
    EXPECT_EQ(sent.ChannelsQuantity, 2);
    EXPECT_EQ(sent.ControlTable[0], 66);
    EXPECT_EQ(sent.ControlTable[1], 197);
    EXPECT_EQ(sent.InputMode, 0);
    EXPECT_DOUBLE_EQ(sent.AdcRate, 120.0);
}

TEST_F(AdcConfigTest, StartConditionsFillTheirFields) {
    struct Case {
        int mode, mask, ttlMode, channel, gain, adMode, sub1, sub2;
        double porog;
        int inputMode, fieldChannel, fieldPorog, fieldType, fieldMode;
    };
    // In the mode 2 rows the channel field packs the range as the channel table does: channel 1 in
    // range 2 gives 1 + 128 = 129. The threshold is scaled to 1023 at the end of the range and
    // keeps its sign: in range 0, 2.5 gives 1023 and 1.0 gives 409 (1023 / 2.5 = 409.2). The mode
    // 1 row expects its mask 0x00FF as 255 in the threshold field.
    const Case cases[] = {
        {2, 0, 0, 1, 2, 0, 0, 0, 0.25, 3, 129, 1023, 0, 1},
        {2, 0, 0, 1, 2, 0, 0, 0, -0.25, 3, 129, -1023, 0, 1},
        {2, 0, 0, 7, 0, 1, 0, 1, 2.5, 3, 7, 1023, 1, 0},
        {2, 0, 0, 0, 0, 0, 5, 0, 1.0, 3, 0, 409, 0, 0},
        {1, 0x00FF, 1, 0, 0, 0, 0, 0, 0.0, 1, 1, 255, 0, 0},
    };
    Channels({0}, 100);
    for (const Case &c : cases) {
        SynchroMode = c.mode;
        SynchroTtlMask = c.mask;
        SynchroTtlMode = c.ttlMode;
        SynchroAdChannel = c.channel;
        SynchroAdGain = c.gain;
        SynchroAdMode = c.adMode;
        SynchroAdSubMode1 = c.sub1;
        SynchroAdSubMode2 = c.sub2;
        SynchroAdPorog = c.porog;
        ADC_PARS_QARN sent = Configure();
        // Names the failing row in the output, since all rows share the same expectations.
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " porog " << c.porog);
        EXPECT_EQ(sent.InputMode, c.inputMode);
        EXPECT_EQ(sent.SynchroAdChannel, c.fieldChannel);
        EXPECT_EQ(sent.SynchroAdPorog, c.fieldPorog);
        // The type and mode fields are compared for mode 2 only; the zeros in the mode 1 row are
        // fillers.
        if (c.mode == 2) {
            EXPECT_EQ(sent.SynchroAdType, c.fieldType);
            EXPECT_EQ(sent.SynchroAdMode, c.fieldMode);
        }
    }
    SynchroMode = 0;
}

// The first call sends mode 1 with mask 3. The second, with mode 3, must still send input mode 1
// and the value 3, which shows that the old start condition was carried over and not cleared.
TEST_F(AdcConfigTest, AModeWithoutASetUpKeepsWhatTheModuleHad) {
    Channels({0}, 100);
    SynchroMode = 1;
    SynchroTtlMask = 3;
    SynchroTtlMode = 0;
    Configure();
    SynchroMode = 3;
    ADC_PARS_QARN sent = Configure();
    EXPECT_EQ(sent.InputMode, 1);
    EXPECT_EQ(sent.SynchroAdPorog, 3);
    SynchroMode = 0;
}

TEST_F(AdcConfigTest, TheRateTextAndRealRateComeFromTheReadBack) {
    Channels({0, 1}, 100);
    // 24000 / 119 is about 201.7, not a whole divider, so the rate obtained differs from the one
    // asked for and the test can tell them apart.
    RatekHz = 119.0;
    InterKadrDelay = 0.0;
    Configure();
    // 24 MHz / round(24000 / 119) = 118.81 kHz, two channels a frame.
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_RATE_TEXT),
              "Rate=59.41kHz (Fadc=118.81kHz, delay=0.000 ms");
    // The variable is compared at full precision, while the text above is rounded to two decimals.
    EXPECT_NEAR(RealRate, 24000.0 / 202 / 2, 1e-9);
}

TEST_F(AdcConfigTest, NoChannelSendsNothing) {
    Channels({}, 100);
    const size_t before = Trace().size();
    ADC_PARS_QARN block{};
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int n = -1;
    EXPECT_EQ(ConfigureAdc(ChannelOn, ChannelArrayGain, block, n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Trace().size(), before);
}

}  // namespace
