// Every control of both panels as assistive technology sees it: a name of its own that
// says what it is, and a description.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <map>
#include <set>
#include <string>

#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"

namespace {

// Qt keeps the interface in its own cache and the caller must not delete it. The result is null
// when there is no widget.
QAccessibleInterface *Face(int panel, int control) {
    return QAccessible::queryAccessibleInterface(qarn::ui::testing::Widget(panel, control));
}

// Without an interface the text is empty, so the caller's check for a name fails with a message
// and the test does not crash.
std::string Text(int panel, int control, QAccessible::Text what) {
    QAccessibleInterface *face = Face(panel, control);
    return face == nullptr ? std::string() : face->text(what).toStdString();
}

// Every control the panel has: the numbers 1 … 200 that resolve to a widget.
std::map<int, QWidget *> ControlsOf(int panel) {
    std::map<int, QWidget *> controls;
    // Numbers without a widget are skipped, and so are hidden controls. Visibility is asked
    // relative to the window, so the panel itself need not be on the screen.
    for (int n = 1; n <= 200; ++n)
        if (QWidget *w = qarn::ui::testing::Widget(panel, n);
            w != nullptr && w->isVisibleTo(w->window()))
            controls[n] = w;
    return controls;
}

// The set of names lives for one call: a name must be unique within its panel, but the two panels
// may use the same one. The ASSERT leaves only this helper, not the test that called it.
void ExpectNamedAndDescribed(int panel, const char *which) {
    std::set<std::string> names;
    const auto controls = ControlsOf(panel);
    ASSERT_FALSE(controls.empty());
    for (const auto &[number, widget] : controls) {
        const std::string name = Text(panel, number, QAccessible::Name);
        const std::string what = widget->objectName().toStdString();
        EXPECT_FALSE(name.empty()) << which << ": " << what;
        // The insertion reports false when the name is already in the set, which means an earlier
        // control has it.
        EXPECT_TRUE(names.insert(name).second)
            << which << ": " << what << " shares the name " << name;
        EXPECT_FALSE(Text(panel, number, QAccessible::Description).empty())
            << which << ": " << what;
    }
}

class AccessibilityTest : public ::testing::Test {
  protected:
    // A handle of 0 or less means the panel did not load, and the test body is then not run.
    void SetUp() override { ASSERT_GT(testsupport::LoadMainPanel(), 0); }
    void TearDown() override { DiscardPanel(ManualPanelHandle); }
};

TEST_F(AccessibilityTest, EveryControlOfBothPanelsHasANameOfItsOwnAndADescription) {
    ExpectNamedAndDescribed(ManualPanelHandle, "main panel");
    // The second panel is read from the same panel file. It is discarded at the end of the test
    // because TearDown only knows the main one.
    const int sync = LoadPanel(0, testsupport::PanelFilePath().c_str(), SYNC_PANEL);
    ASSERT_GT(sync, 0);
    ExpectNamedAndDescribed(sync, "synchronisation panel");
    DiscardPanel(sync);
}

TEST_F(AccessibilityTest, RangesChannelsAndLinesAreNamedByWhatTheyAreNotWhatTheyShow) {
    const int p = ManualPanelHandle;
    // Position 1 of the range control reads ±1.6 В. That text must appear as the value, while the
    // name goes on saying which channel it is.
    SetCtrlVal(p, ChannelGainEvent[2], 1);
    EXPECT_EQ(Text(p, ChannelGainEvent[2], QAccessible::Name), "Диапазон канала 3");
    EXPECT_EQ(Text(p, ChannelGainEvent[2], QAccessible::Value), "±1.6 В");
    // Channels are numbered from 1 for the user, so index 4 is channel 5. The digital lines below
    // keep their index: 5 stays 5 and 7 stays 7.
    EXPECT_EQ(Text(p, ChanDrawEvent[4], QAccessible::Name), "Показать канал 5");
    EXPECT_EQ(Text(p, TtlOutEvent[5], QAccessible::Name), "Цифровой выход 5");
    EXPECT_EQ(Text(p, TtlInEvent[7], QAccessible::Name), "Цифровой вход 7");
    EXPECT_EQ(Face(p, MAIN_GRAPH)->role(), QAccessible::Chart);
    EXPECT_EQ(Text(p, MAIN_GRAPH, QAccessible::Name), "График");
}

// Colour alone says nothing to a screen reader, so each light offers its state as text. The range
// from 0 to characterCount() reads all of it.
TEST_F(AccessibilityTest, TheLightsTellTheirState) {
    const int p = ManualPanelHandle;
    QAccessibleTextInterface *light = Face(p, MAIN_STATUS_LED)->textInterface();
    ASSERT_NE(light, nullptr);
    // The text is read again after each change of colour through the same interface, so it has to
    // follow the light and not keep its first value.
    SetCtrlAttribute(p, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, kColorRed);
    EXPECT_EQ(light->text(0, light->characterCount()).toStdString(), "горит, красный");
    SetCtrlAttribute(p, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, kColorGreen);
    EXPECT_EQ(light->text(0, light->characterCount()).toStdString(), "горит, зелёный");
    // This light is not touched by the test, so it shows the unlit state.
    QAccessibleTextInterface *input = Face(p, TtlInEvent[0])->textInterface();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text(0, input->characterCount()).toStdString(), "не горит");
}

}  // namespace
