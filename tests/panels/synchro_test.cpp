// The synchronisation panel: settings in and out of its controls, and its dimming.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "panels/synchro.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"
#include "tests/support/temp_dir.h"

namespace {

int Dimmed(int control) {
    return testsupport::AttributeOf(SynchroPanelHandle, control, ATTR_DIMMED);
}

// Filled by position, as in {2, 0x5A, 1, 6, 3, 1, 1, 0, -0.125}, so reordering the fields would
// change the meaning of every such list below; the threshold porog comes last.
struct Settings {
    int mode, mask, ttlMode, channel, gain, adMode, sub1, sub2;
    double porog;
};

// The panel takes its starting values from these globals, so this has to run before Open.
void Put(const Settings &s) {
    SynchroMode = s.mode;
    SynchroTtlMask = s.mask;
    SynchroTtlMode = s.ttlMode;
    SynchroAdChannel = s.channel;
    SynchroAdGain = s.gain;
    SynchroAdMode = s.adMode;
    SynchroAdSubMode1 = s.sub1;
    SynchroAdSubMode2 = s.sub2;
    SynchroAdPorog = s.porog;
}

class SynchroPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::PrepareProgram();
        // The panel is read from the current directory.
        const std::string path = testsupport::PanelFilePath();
        // Repeated for every test because one of them moves into an empty directory. Cutting the
        // path at its last slash leaves the directory.
        ASSERT_EQ(chdir(path.substr(0, path.rfind('/')).c_str()), 0);
    }
    void Open() {
        // Opens the panel by calling its callback with a commit event, which leaves the handle in
        // SynchroPanelHandle for the rest of the test. Clicking control 15 closes it again.
        ASSERT_EQ(SYNCHRO_F(0, 0, EVENT_COMMIT, nullptr, 0, 0), 0);
        ASSERT_GT(SynchroPanelHandle, 0);
    }
};

TEST_F(SynchroPanelTest, ClosingUntouchedKeepsEverySetting) {
    Put({2, 0x5A, 1, 6, 3, 1, 1, 0, -0.125});
    Open();
    ASSERT_EQ(qarn::ui::testing::Click(SynchroPanelHandle, 15), 0);  // the closing button
    EXPECT_EQ(SynchroMode, 2);
    EXPECT_EQ(SynchroTtlMask, 0x5A);
    EXPECT_EQ(SynchroTtlMode, 1);
    EXPECT_EQ(SynchroAdChannel, 6);
    EXPECT_EQ(SynchroAdGain, 3);
    EXPECT_EQ(SynchroAdMode, 1);
    EXPECT_EQ(SynchroAdSubMode1, 1);
    EXPECT_EQ(SynchroAdSubMode2, 0);
    EXPECT_DOUBLE_EQ(SynchroAdPorog, -0.125);
}

// Settings the controls cannot show as they are: beyond a limit, finer than the
// precision, with no ring item. Untouched, each comes back exactly.
struct UnshownCase {
    const char *name;
    Settings settings;
};

// The mask 0x1FF has a ninth bit, one more than the eight lines. At gain 3 the limit is 0.16, so
// 3.0 lies outside it; at gain 1 it is 1.6, so -4.5 does. With four decimals 0.012345 shows as
// 0.0123.
const UnshownCase kUnshown[] = {
    {"MaskBeyondTheEightLines", {1, 0x1FF, 0, 0, 0, 0, 0, 0, 0.0}},
    {"TtlModeWithoutAnItem", {1, 0x0F, 2, 0, 0, 0, 0, 0, 0.0}},
    {"ThresholdFinerThanShown", {2, 0, 0, 0, 3, 0, 0, 0, 0.012345}},
    {"ThresholdOfHalfTheLastDecimal", {2, 0, 0, 0, 3, 0, 0, 0, 0.0125}},
    {"ThresholdBeyondItsRange", {2, 0, 0, 0, 3, 0, 0, 0, 3.0}},
    {"NegativeThresholdBeyondItsRange", {2, 0, 0, 0, 1, 0, 0, 0, -4.5}},
    {"ModeWithoutAnItem", {7, 0x3, 1, 0, 0, 0, 0, 0, 0.0}},
    {"SubModesWithoutAnItem", {2, 0, 0, 0, 0, 1, 3, 4, 0.5}},
};

void PrintTo(const UnshownCase &c, std::ostream *os) {
    *os << c.name;
}

class SynchroUnshownTest : public SynchroPanelTest,
                           public ::testing::WithParamInterface<UnshownCase> {};

TEST_P(SynchroUnshownTest, ComesBackUnchanged) {
    const Settings &s = GetParam().settings;
    Put(s);
    Open();
    ASSERT_EQ(qarn::ui::testing::Click(SynchroPanelHandle, 15), 0);
    EXPECT_EQ(SynchroMode, s.mode);
    EXPECT_EQ(SynchroTtlMask, s.mask);
    EXPECT_EQ(SynchroTtlMode, s.ttlMode);
    EXPECT_EQ(SynchroAdChannel, s.channel);
    EXPECT_EQ(SynchroAdGain, s.gain);
    EXPECT_EQ(SynchroAdMode, s.adMode);
    EXPECT_EQ(SynchroAdSubMode1, s.sub1);
    EXPECT_EQ(SynchroAdSubMode2, s.sub2);
    // Exact equality is meant: a value read back from the control would be 0.0123 where 0.012345
    // was set, and closing without an entry must not store it.
    EXPECT_EQ(SynchroAdPorog, s.porog);
}

INSTANTIATE_TEST_SUITE_P(Settings, SynchroUnshownTest, ::testing::ValuesIn(kUnshown),
                         [](const auto &c) { return std::string(c.param.name); });

double Limit(int attribute) {
    double value = 0;
    GetCtrlAttribute(SynchroPanelHandle, SYNC_AD_POROG, attribute, &value);
    return value;
}

TEST_F(SynchroPanelTest, TheThresholdCanBeEnteredOnlyWithinItsRange) {
    Put({2, 0, 0, 0, 0, 0, 0, 0, 1.0});
    Open();
    EXPECT_EQ(Limit(ATTR_MIN_VALUE), -5.0);
    EXPECT_EQ(Limit(ATTR_MAX_VALUE), 5.0);
    // The limits follow the gain at once: 5.0 at gain 0, 0.16 at gain 3, 1.6 at gain 1. The stored
    // 1.0 is now outside them and stays until a threshold is entered.
    ASSERT_EQ(qarn::ui::testing::Enter(SynchroPanelHandle, SYNC_AD_GAIN, 3), 0);
    EXPECT_EQ(Limit(ATTR_MIN_VALUE), -0.16);
    EXPECT_EQ(Limit(ATTR_MAX_VALUE), 0.16);
    EXPECT_EQ(SynchroAdPorog, 1.0) << "a range change alone changes no threshold";
    // Entering the same 1.0 counts as input, so it is pulled to the upper limit. The next entry,
    // -0.01234, is within the limits and only loses its fifth decimal.
    ASSERT_EQ(qarn::ui::testing::Enter(SynchroPanelHandle, SYNC_AD_POROG, 1.0), 0);
    EXPECT_EQ(SynchroAdPorog, 0.16) << "a person cannot enter more than the full scale";
    ASSERT_EQ(qarn::ui::testing::Enter(SynchroPanelHandle, SYNC_AD_POROG, -0.01234), 0);
    EXPECT_DOUBLE_EQ(SynchroAdPorog, -0.0123) << "four decimals";
    ASSERT_EQ(qarn::ui::testing::Enter(SynchroPanelHandle, SYNC_AD_GAIN, 1), 0);
    EXPECT_EQ(Limit(ATTR_MAX_VALUE), 1.6);
    qarn::ui::testing::Click(SynchroPanelHandle, 15);
}

TEST_F(SynchroPanelTest, APanelThatCannotBeLoadedIsNotShownAndTheStatusLineSaysWhy) {
    // The status line is on the main panel, so that panel must be loaded for the failure text to
    // have a place.
    ASSERT_GT(testsupport::LoadMainPanel(), 0);
    testsupport::TempDir elsewhere;  // no panel file there
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    Put({2, 0x5A, 1, 6, 3, 1, 1, 0, -0.125});
    ASSERT_EQ(SYNCHRO_F(0, 0, EVENT_COMMIT, nullptr, 0, 0), 0);
    // A failed load leaves a negative error code here in place of a panel handle.
    EXPECT_LT(SynchroPanelHandle, 0);
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty()) << "no box";
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT),
              "Панель синхронизации не открыта: файл test.uir не найден или повреждён");
    EXPECT_EQ(SynchroTtlMask, 0x5A);
    // Zeroing the handle after the discard keeps later tests from using a panel that is gone.
    DiscardPanel(ManualPanelHandle);
    ManualPanelHandle = 0;
}

TEST_F(SynchroPanelTest, EachModeEnablesOnlyItsOwnControls) {
    // An expected 1 means dimmed. Mode 0 dims everything but the mode itself, mode 1 frees the two
    // TTL controls, and mode 2 frees the analogue ones, where adMode picks the live submode: 0 the
    // first, 1 the second.
    struct Case {
        int mode, adMode;
        int ttl, analogue, sub1, sub2;  // expected dimmed
    };
    const Case cases[] = {
        {0, 0, 1, 1, 1, 1},
        {1, 0, 0, 1, 1, 1},
        {2, 0, 1, 0, 0, 1},
        {2, 1, 1, 0, 1, 0},
    };
    for (const Case &c : cases) {
        Put({c.mode, 0, 0, 0, 0, c.adMode, 0, 0, 0.0});
        Open();
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.adMode);
        EXPECT_EQ(Dimmed(SYNC_TTL_MASK), c.ttl);
        EXPECT_EQ(Dimmed(SYNC_TTL_MODE), c.ttl);
        for (int control : {SYNC_AD_CHANNEL, SYNC_AD_GAIN, SYNC_AD_MODE, SYNC_AD_POROG})
            EXPECT_EQ(Dimmed(control), c.analogue);
        EXPECT_EQ(Dimmed(SYNC_AD_SUBMODE_1), c.sub1);
        EXPECT_EQ(Dimmed(SYNC_AD_SUBMODE_2), c.sub2);
        EXPECT_EQ(Dimmed(SYNC_MODE), 0);
        qarn::ui::testing::Click(SynchroPanelHandle, 15);
    }
}

TEST_F(SynchroPanelTest, CommittingAControlTakesAllSettingsAndRedims) {
    // The analogue kind starts at 0, with the first submode live, so entering 1 must swap the
    // dimming of the two submodes.
    Put({2, 0, 0, 1, 2, 0, 0, 0, 0.25});
    Open();
    ASSERT_EQ(qarn::ui::testing::Enter(SynchroPanelHandle, SYNC_AD_MODE, 1), 0);
    EXPECT_EQ(SynchroAdMode, 1);
    EXPECT_EQ(Dimmed(SYNC_AD_SUBMODE_1), 1);
    EXPECT_EQ(Dimmed(SYNC_AD_SUBMODE_2), 0);
    // Mode 0 overrides the kind: SynchroAdMode was just set to 1, yet the second submode is dimmed
    // along with the rest.
    ASSERT_EQ(qarn::ui::testing::Enter(SynchroPanelHandle, SYNC_MODE, 0), 0);
    EXPECT_EQ(SynchroMode, 0);
    for (int control : {SYNC_TTL_MASK, SYNC_TTL_MODE, SYNC_AD_CHANNEL, SYNC_AD_GAIN, SYNC_AD_MODE,
                        SYNC_AD_SUBMODE_1, SYNC_AD_SUBMODE_2, SYNC_AD_POROG})
        EXPECT_EQ(Dimmed(control), 1) << control;
    EXPECT_EQ(Dimmed(SYNC_MODE), 0);
    qarn::ui::testing::Click(SynchroPanelHandle, 15);
}

TEST_F(SynchroPanelTest, AModeWithoutARowReachesThePanelAndLeavesItsDimming) {
    Put({3, 7, 1, 4, 1, 0, 0, 1, 1.5});
    Open();
    // -1 cannot be mistaken for the 3 expected from the control, so the check proves that the mode
    // was shown and not replaced on opening.
    int mode = -1;
    GetCtrlVal(SynchroPanelHandle, SYNC_MODE, &mode);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(SynchroMode, 3);
    qarn::ui::testing::Click(SynchroPanelHandle, 15);
    EXPECT_EQ(SynchroMode, 3);
    EXPECT_EQ(SynchroTtlMask, 7);
}

}  // namespace
