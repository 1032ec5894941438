// Digital and analogue start conditions hold the stream back until the module's inputs
// meet them. Another client moves the inputs while the program waits in its run: the
// samples of the looped-back DAC channel then show that nothing was taken before.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "acquisition/run_control.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "wrapper/qarn_wrapper.h"

namespace {

constexpr std::int16_t kDacCode = 1000;  // 2.44 V on the DAC: 1000 codes in the 5 V range

// Later, from a client of its own: the DAC first, then the digital outputs.
std::thread MoveInputsLater(WORD lines) {
    return std::thread([lines] {
        QarnModuleInterface *other = WQarnCreateInstance();
        WQarnOpenOrvDevice(other, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::int16_t code = kDacCode;
        WQarnDAC_SAMPLE(other, &code, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WQarnTTL_OUT(other, lines);
        WQarnReleaseOrvDevice(other);
    });
}

class StartConditionTest : public AcquisitionTest {
protected:
    void ExpectEverySampleAfterTheChange() {
        ASSERT_EQ(StatusColor(), kColorGreen);
        ASSERT_EQ(DataNch, 1);
        for (int i = 0; i < DataNPoints; ++i) ASSERT_NEAR(Data[i], kDacCode, 1) << "sample " << i;
    }
};

TEST_F(StartConditionTest, ADigitalConditionWaitsForTheMaskedLines) {
    Start({"--loopback-ttl", "--signal", "7:dac"});
    Channels({7}, 2000);
    SynchroMode = 1;
    SynchroTtlMask = 0x05;
    SynchroTtlMode = 0;  // all masked lines high
    std::thread mover = MoveInputsLater(0x05);
    RunSoft();
    mover.join();
    ExpectEverySampleAfterTheChange();
    SynchroMode = 0;
}

TEST_F(StartConditionTest, AnAnalogueLevelWaitsForTheThreshold) {
    Start({"--signal", "7:dac"});
    Channels({7}, 2000);
    SynchroMode = 2;
    SynchroAdChannel = 7;
    SynchroAdGain = 0;
    SynchroAdMode = 0;       // a level
    SynchroAdSubMode1 = 0;   // above the threshold
    SynchroAdPorog = 1.0;
    std::thread mover = MoveInputsLater(0);
    RunSoft();
    mover.join();
    // The DAC goes 0 -> 2.44 V; the stream starts at the first sample above 1 V.
    ExpectEverySampleAfterTheChange();
    SynchroMode = 0;
}

}  // namespace
