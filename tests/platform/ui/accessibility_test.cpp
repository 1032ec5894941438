// What assistive technology is told about rings, LEDs and graphs.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// Asks Qt for the interface as a screen reader's bridge would, so the tests go through the same
// lookup.
QAccessibleInterface *Of(int panel, int control) {
    return QAccessible::queryAccessibleInterface(qarn::ui::testing::Widget(panel, control));
}

// A widget without a text interface gives a marker string, so a comparison fails readably instead
// of crashing on null.
QString TextOf(QAccessibleInterface *face) {
    QAccessibleTextInterface *text = face->textInterface();
    return text == nullptr ? QStringLiteral("<no text>") : text->text(0, text->characterCount());
}

using AccessibilityTest = UiTest;

TEST_F(AccessibilityTest, ARingIsNamedByWhatItSetsWhateverItShows) {
    QAccessibleInterface *ring = Of(panel_, T_RING);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->role(), QAccessible::ComboBox);
    // Choosing another item must change the Value and leave the Name alone; a name taken from the
    // shown text would become "Два".
    SetCtrlVal(panel_, T_RING, 2);
    EXPECT_EQ(ring->text(QAccessible::Name), QStringLiteral("Выбор числа"));
    EXPECT_EQ(ring->text(QAccessible::Value), QStringLiteral("Два"));
    EXPECT_EQ(ring->text(QAccessible::Description), QStringLiteral("Сколько взять"));
    EXPECT_TRUE(ring->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));

    // Without a name of its own, the label it is the buddy of names it.
    auto *combo = WidgetOf<QComboBox>(panel_, T_RING);
    // An empty accessible name makes the lookup fall back to the buddy label. The interface
    // obtained earlier is reused, so the name has to be worked out at each query.
    combo->setAccessibleName(QString());
    auto *label = new QLabel(QStringLiteral("Подпись"), combo->parentWidget());
    label->setBuddy(combo);
    EXPECT_EQ(ring->text(QAccessible::Name), QStringLiteral("Подпись"));
}

TEST_F(AccessibilityTest, AnLedTellsWhetherItIsLitAndInWhichColour) {
    QAccessibleInterface *led = Of(panel_, T_LED);
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(TextOf(led), QStringLiteral("горит, красный"));
    // The colour is 0xRRGGBB, so 0x00FF00 is pure green and is told by its name.
    SetCtrlAttribute(panel_, T_LED, ATTR_INDICATOR_COLOR, 0x00FF00);
    EXPECT_EQ(TextOf(led), QStringLiteral("горит, зелёный"));
    // An unlit LED leaves its colour out, and its Value says the same as its text.
    SetCtrlVal(panel_, T_LED, 0);
    EXPECT_EQ(TextOf(led), QStringLiteral("не горит"));
    EXPECT_EQ(led->text(QAccessible::Value), QStringLiteral("не горит"));
    SetCtrlVal(panel_, T_LED, 1);
    // 0x123456 is none of the named colours, so it is told in hexadecimal.
    SetCtrlAttribute(panel_, T_LED, ATTR_INDICATOR_COLOR, 0x123456);
    EXPECT_EQ(TextOf(led), QStringLiteral("горит, цвет #123456"));
}

TEST_F(AccessibilityTest, AGraphIsAChartThatSaysWhatItShows) {
    QAccessibleInterface *graph = Of(panel_, T_GRAPH);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->role(), QAccessible::Chart);
    EXPECT_TRUE(graph->text(QAccessible::Description).contains(QStringLiteral("Кривых нет.")));
    const double y[] = {1, 2, 3};
    // The returned plot number is what the attribute call below needs to give this curve its
    // legend text.
    const int plot =
        PlotWaveform(panel_, T_GRAPH, y, 3, VAL_DOUBLE, 1, 0, 0, 1, VAL_THIN_LINE, 0, 0, 1, 0);
    SetPlotAttribute(panel_, T_GRAPH, plot, ATTR_PLOT_LG_TEXT, "Ch1");
    // One curve of three samples gives "Кривых: 1" and "точек: 3", with the legend text in
    // brackets. Only part of the description is compared, so it may say more.
    EXPECT_TRUE(graph->text(QAccessible::Description)
                    .contains(QStringLiteral("Кривых: 1 (Ch1), точек: 3.")))
        << graph->text(QAccessible::Description).toStdString();
}

TEST_F(AccessibilityTest, ASwitchToggledByAssistiveTechnologyCommitsOnce) {
    for (int control : {T_SWITCH, T_TOGGLE}) {
        // Cleared for each control, so the count of 1 belongs to this toggle alone.
        gCommits.clear();
        QAccessibleActionInterface *actions = Of(panel_, control)->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // The action has to run the same path as a user's click: the value goes from 0 to 1 and
        // one commit is reported.
        actions->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_EQ(gCommits.size(), 1u) << control;
        int on = 0;
        GetCtrlVal(panel_, control, &on);
        EXPECT_EQ(on, 1);
    }
    SetCtrlVal(panel_, T_SWITCH, 0);
    // Still the single commit of the last round, from T_TOGGLE.
    EXPECT_EQ(gCommits.size(), 1u) << "the program's own value never commits";
}

TEST_F(AccessibilityTest, OtherWidgetsKeepQtsOwnInterfaces) {
    // A combo box made outside any panel must not be given the program's own interface just
    // because its class matches the ring's.
    QComboBox plain;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->textInterface(), nullptr);
    // Checks the object itself as well, since textInterface could return null on a class that does
    // implement text.
    EXPECT_EQ(dynamic_cast<QAccessibleTextInterface *>(face), nullptr);
}

}  // namespace
}  // namespace uitest
