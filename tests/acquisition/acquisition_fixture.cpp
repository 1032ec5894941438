#include "tests/acquisition/acquisition_fixture.h"

#include "module/qarn.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"

void AcquisitionTest::Start(std::vector<std::string> emulatorArgs) {
    emulator_ = std::make_unique<testsupport::EmulatorProcess>(std::move(emulatorArgs));
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for it.
    ASSERT_TRUE(emulator_->ready());
    OpenModule();
}

void AcquisitionTest::StartFake(testsupport::FakeModule::Answer answer) {
    fake_ = std::make_unique<testsupport::FakeModule>(std::move(answer));
    ASSERT_TRUE(fake_->ready());
    OpenModule();
}

void AcquisitionTest::OpenModule() {
    ASSERT_GT(testsupport::LoadMainPanel(), 0);
    ASSERT_EQ(InitQarn(), 0);
    // Both lamps start grey, so a red or green seen later was set by the run under test.
    SetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, 0x808080);
    SetCtrlAttribute(ManualPanelHandle, MAIN_ERROR_LED, ATTR_INDICATOR_COLOR, 0x808080);
    SynchroMode = 0;
    RatekHz = 120.0;
    InterKadrDelay = 0.0;
    StopCommandFlag = 0;
    AcquisitionBusy = 0;
    QuitPending = 0;
    RunMode = 0;
    DataOn = 0;
    // Discards messages raised during set-up, so a test sees only its own.
    qarn::ui::testing::TakeMessages();
}

void AcquisitionTest::TearDown() {
    // The module is closed while its peer still exists; the processes go afterwards.
    CloseQarn();
    emulator_.reset();
    fake_.reset();
}

void AcquisitionTest::Channels(std::initializer_list<int> channels, int points, int gain) {
    for (int i = 0; i < 8; ++i) {
        ChannelOn[i] = 0;
        ChannelArrayGain[i] = gain;
    }
    for (int c : channels) ChannelOn[c] = 1;
    NPoints = points;
}

int AcquisitionTest::StatusColor() const {
    return testsupport::AttributeOf(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR);
}

int AcquisitionTest::ErrorColor() const {
    return testsupport::AttributeOf(ManualPanelHandle, MAIN_ERROR_LED, ATTR_INDICATOR_COLOR);
}

// Gives "--signal", "0:counter" and so on up to channel 7, ready for Start.
std::vector<std::string> AllCounters() {
    std::vector<std::string> args;
    for (int c = 0; c < 8; ++c) {
        args.push_back("--signal");
        args.push_back(std::to_string(c) + ":counter");
    }
    return args;
}
