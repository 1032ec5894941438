// Values of every control kind as the program sets and reads them.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using ValuesTest = UiTest;

struct IntCase {
    int control;
    int set;
    int expected;
};

// Sets and reads back through the int overloads. The two numbers differ where a control narrows
// its input: a switch set to 7 reads back as 1.
TEST_F(ValuesTest, IntValuesReadBackAsTheControlHoldsThem) {
    const IntCase cases[] = {
        {T_INT, 42, 42},      {T_RING, 2, 2}, {T_SWITCH, 7, 1},      {T_SWITCH, 0, 0},
        {T_TOGGLE, 1, 1},     {T_LED, 1, 1},  {T_LED_DEFAULT, 0, 0}, {T_COLOR, 0xABCDEF, 0xABCDEF},
        {T_NUMBER, -12, -12},
    };
    for (const IntCase &c : cases) {
        ASSERT_EQ(SetCtrlVal(panel_, c.control, c.set), 0) << c.control;
        // No case expects -99, so a read that reports success without writing the result is
        // caught.
        int value = -99;
        ASSERT_EQ(GetCtrlVal(panel_, c.control, &value), 0) << c.control;
        EXPECT_EQ(value, c.expected) << c.control << " set " << c.set;
    }
    EXPECT_TRUE(gCommits.empty()) << "values set by the program never commit";
}

struct DoubleCase {
    int control;
    double set;
    double expected;
};

TEST_F(ValuesTest, DoubleValuesReadBackAsTheControlHoldsThem) {
    const DoubleCase cases[] = {
        {T_DOUBLE, 2.5, 2.5},
        {T_NUMBER, 3.25, 3.25},
        {T_NUMBER_EDIT, -0.5, -0.5},
    };
    for (const DoubleCase &c : cases) {
        ASSERT_EQ(SetCtrlVal(panel_, c.control, c.set), 0) << c.control;
        double value = -99;
        ASSERT_EQ(GetCtrlVal(panel_, c.control, &value), 0) << c.control;
        EXPECT_DOUBLE_EQ(value, c.expected) << c.control << " set " << c.set;
    }
    EXPECT_TRUE(gCommits.empty());
}

// What the program sets and the widget cannot show as it is: the widget shows the
// nearest it can, the control gives back what was set.
struct HeldCase {
    const char *what;
    int control;
    // A double for int controls too; the test casts it back, which is exact for numbers this
    // small.
    double set;
    double shown;
};

// Reads the widget itself, past GetCtrlVal, so a test can tell the shown value from the held one.
// For other widget types the result is NaN, which equals nothing and so fails the comparison.
double ShownValue(int panel, int control) {
    QWidget *widget = qarn::ui::testing::Widget(panel, control);
    if (auto *spin = qobject_cast<QSpinBox *>(widget)) return spin->value();
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget)) return spin->value();
    if (auto *ring = qobject_cast<QComboBox *>(widget)) return ring->currentIndex();
    return std::nan("");
}

// The rows follow from the limits of the widgets: T_INT shows 0 to 100, T_DOUBLE -10 to 10 with
// three decimals, and the ring has items 0 to 2. An index outside those leaves the combo box at
// -1, no selection.
const HeldCase kHeld[] = {
    {"int above the maximum", T_INT, 500, 100},
    {"int below the minimum", T_INT, -3, 0},
    {"double above the maximum", T_DOUBLE, 99.0, 10.0},
    {"double far below the minimum", T_DOUBLE, -1e300, -10.0},
    {"double finer than three decimals", T_DOUBLE, 1.23456, 1.235},
    {"half of the last decimal", T_DOUBLE, 0.0125, 0.013},
    {"ring past its items", T_RING, 3, -1},
    {"ring below its items", T_RING, -2, -1},
};

TEST_F(ValuesTest, ValuesTheWidgetCannotShowAreHeldAsSet) {
    for (const HeldCase &c : kHeld) {
        // Picks the overload: an int numeric refuses a double, so T_INT and T_RING must be set and
        // read as int.
        const bool whole = c.control != T_DOUBLE;
        if (whole)
            ASSERT_EQ(SetCtrlVal(panel_, c.control, static_cast<int>(c.set)), 0) << c.what;
        else
            ASSERT_EQ(SetCtrlVal(panel_, c.control, c.set), 0) << c.what;
        EXPECT_DOUBLE_EQ(ShownValue(panel_, c.control), c.shown) << c.what;
        double value = 0;
        if (whole) {
            int i = 0;
            ASSERT_EQ(GetCtrlVal(panel_, c.control, &i), 0) << c.what;
            value = i;
        } else {
            ASSERT_EQ(GetCtrlVal(panel_, c.control, &value), 0) << c.what;
        }
        // Compared exactly, unlike the shown value: 1.23456 must come back as it was set, not as
        // the 1.235 on display.
        EXPECT_EQ(value, c.set) << c.what;
        // A value the widget shows as it is holds nothing more.
        SetCtrlVal(panel_, c.control, 1);
        // All three controls can show 1, so nothing stays held when the next row starts.
        EXPECT_EQ(ShownValue(panel_, c.control), 1.0) << c.what;
    }
    EXPECT_TRUE(gCommits.empty());
}

// Overrides a held value in three ways, by step, by choice and by typing, and expects the control
// to give back the edited value each time.
TEST_F(ValuesTest, APersonsEditReplacesAHeldValue) {
    auto *spin = WidgetOf<QSpinBox>(panel_, T_INT);
    auto *ring = WidgetOf<QComboBox>(panel_, T_RING);
    auto *dspin = WidgetOf<QDoubleSpinBox>(panel_, T_DOUBLE);
    ASSERT_TRUE(spin && ring && dspin);

    SetCtrlVal(panel_, T_INT, 500);
    // The step starts from the 100 on display, not from the held 500, hence 99.
    spin->stepBy(-1);
    int value = 0;
    GetCtrlVal(panel_, T_INT, &value);
    EXPECT_EQ(value, 99);

    SetCtrlVal(panel_, T_RING, 7);
    ring->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, the signal Qt keeps for a person's choice, so the
    // test emits it.
    emit ring->activated(1);
    GetCtrlVal(panel_, T_RING, &value);
    EXPECT_EQ(value, 1);

    SetCtrlVal(panel_, T_DOUBLE, 1.23456);
    // With the shown 1.235 selected, the typed text replaces it instead of being inserted into it.
    dspin->selectAll();
    QTest::keyClicks(dspin, "2.5");
    QTest::keyClick(dspin, Qt::Key_Return);
    double d = 0;
    GetCtrlVal(panel_, T_DOUBLE, &d);
    EXPECT_EQ(d, 2.5);
    // One commit for each of the three edits; the SetCtrlVal calls between them add none.
    EXPECT_EQ(gCommits.size(), 3u);

    // The test hook enters a value as a person would: what the widget takes.
    ASSERT_EQ(qarn::ui::testing::Enter(panel_, T_INT, 500), 0);
    GetCtrlVal(panel_, T_INT, &value);
    EXPECT_EQ(value, 100);
    // The hook goes through the widget, so 1.23456 is rounded to three decimals and nothing finer
    // is held.
    ASSERT_EQ(qarn::ui::testing::Enter(panel_, T_DOUBLE, 1.23456), 0);
    GetCtrlVal(panel_, T_DOUBLE, &d);
    EXPECT_DOUBLE_EQ(d, 1.235);
}

// The click commits although nothing was edited. The widget shows 0.013 at that moment, and
// reading it back on commit would lose the 0.0125 the program set.
TEST_F(ValuesTest, ClickingWithoutAnEditKeepsAHeldValue) {
    SetCtrlVal(panel_, T_DOUBLE, 0.0125);
    ASSERT_EQ(qarn::ui::testing::Click(panel_, T_DOUBLE), 0);
    ASSERT_EQ(gCommits.size(), 1u);
    double d = 0;
    GetCtrlVal(panel_, T_DOUBLE, &d);
    EXPECT_EQ(d, 0.0125);
}

TEST_F(ValuesTest, IntsWidenIntoAndOutOfNumerics) {
    ASSERT_EQ(SetCtrlVal(panel_, T_DOUBLE, 3), 0);
    double d = 0;
    ASSERT_EQ(GetCtrlVal(panel_, T_DOUBLE, &d), 0);
    EXPECT_EQ(d, 3.0);
    // Nothing here sets T_INT, so 5 is the value it has when the panel is loaded.
    ASSERT_EQ(GetCtrlVal(panel_, T_INT, &d), 0);
    EXPECT_EQ(d, 5.0);
    // A numeric indicator reads back as an int only while it shows a whole number.
    int i = 0;
    ASSERT_EQ(SetCtrlVal(panel_, T_NUMBER, 6.0), 0);
    ASSERT_EQ(GetCtrlVal(panel_, T_NUMBER, &i), 0);
    EXPECT_EQ(i, 6);
    // 6.5 has a fraction an int would drop, so the read is refused rather than rounded.
    ASSERT_EQ(SetCtrlVal(panel_, T_NUMBER, 6.5), 0);
    EXPECT_EQ(GetCtrlVal(panel_, T_NUMBER, &i), UIE_BAD_VALUE_KIND);
    // A whole number, but far beyond the 2147483647 a 32-bit int can hold.
    ASSERT_EQ(SetCtrlVal(panel_, T_NUMBER, 1e12), 0);
    EXPECT_EQ(GetCtrlVal(panel_, T_NUMBER, &i), UIE_BAD_VALUE_KIND);
}

TEST_F(ValuesTest, NumericIndicatorsShowTheirPrecision) {
    auto *label = WidgetOf<QLabel>(panel_, T_NUMBER);
    auto *edit = WidgetOf<QLineEdit>(panel_, T_NUMBER_EDIT);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(edit, nullptr);
    SetCtrlVal(panel_, T_NUMBER, 3.14159);
    EXPECT_EQ(label->text(), "3.142");
    // Set through the int overload, 12 appears without decimals although the precision of this
    // control is 3.
    SetCtrlVal(panel_, T_NUMBER, 12);
    EXPECT_EQ(label->text(), "12");
    SetCtrlVal(panel_, T_NUMBER_EDIT, 2.75);
    EXPECT_EQ(edit->text(), "2.75");  // precision 2 when the file gives none
    EXPECT_TRUE(edit->isReadOnly());

    // Changing the precision redraws the value already set. It is kept unrounded: 2.75 becomes
    // 2.7500 with four decimals and 3 with none.
    ASSERT_EQ(SetCtrlAttribute(panel_, T_NUMBER_EDIT, ATTR_PRECISION, 4), 0);
    EXPECT_EQ(edit->text(), "2.7500");
    ASSERT_EQ(SetCtrlAttribute(panel_, T_NUMBER_EDIT, ATTR_PRECISION, 0), 0);
    EXPECT_EQ(edit->text(), "3");
    int precision = -1;
    ASSERT_EQ(GetCtrlAttribute(panel_, T_NUMBER, ATTR_PRECISION, &precision), 0);
    EXPECT_EQ(precision, 3);
}

// The markup must come back and be shown as plain characters, and the Cyrillic letters take two
// bytes each in UTF-8, which makes a cut inside a letter possible.
TEST_F(ValuesTest, TextIsShownAsGivenAndCutAtACharacterBoundary) {
    const char *text = "Привет <b>мир</b>";
    for (int control : {T_TEXT, T_LABEL_TEXT}) {
        ASSERT_EQ(SetCtrlVal(panel_, control, text), 0);
        char back[64] = {};
        ASSERT_EQ(GetCtrlVal(panel_, control, back, sizeof back), 0);
        EXPECT_STREQ(back, text);
    }
    EXPECT_EQ(WidgetOf<QLabel>(panel_, T_LABEL_TEXT)->textFormat(), Qt::PlainText);

    char small[8];  // room for three two-byte letters and the NUL, not four
    // Filled with a visible character, so a missing terminator shows up as trailing x. Seven bytes
    // are left for text: three letters take six, and the seventh could hold just half of the
    // fourth.
    std::memset(small, 'x', sizeof small);
    ASSERT_EQ(GetCtrlVal(panel_, T_TEXT, small, sizeof small), 0);
    EXPECT_STREQ(small, "При");
}

// Every value the panel holds, to show that a refused call changed nothing.
std::string Snapshot(int panel) {
    std::string s;
    for (int c : {T_INT, T_RING, T_SWITCH, T_TOGGLE, T_LED, T_COLOR}) {
        int v = 0;
        GetCtrlVal(panel, c, &v);
        s += std::to_string(v) + ",";
    }
    for (int c : {T_DOUBLE, T_NUMBER}) {
        double v = 0;
        GetCtrlVal(panel, c, &v);
        s += std::to_string(v) + ",";
    }
    char text[64];
    GetCtrlVal(panel, T_TEXT, text, sizeof text);
    return s + text;
}

struct RefusedCase {
    const char *what;
    // Takes the panel as an argument because the handle is known only at run time; rows about bad
    // panels shift it or ignore it.
    std::function<int(int panel)> call;
    int error;
};

// Makes each call in turn and compares a snapshot taken before the first with one taken after it,
// so a call that returns the right error but still alters a listed control fails on its own row.
TEST_F(ValuesTest, WrongKindsAndUnknownTargetsChangeNothing) {
    SetCtrlVal(panel_, T_TEXT, "до");
    // Captured by value below, while i, d and text are captured by reference because the calls
    // would write their results there.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int i = 0;
    double d = 0;
    char text[16];
    const RefusedCase cases[] = {
        {"double into int numeric", [](int p) { return SetCtrlVal(p, T_INT, 2.5); },
         UIE_BAD_VALUE_KIND},
        {"text into int numeric", [](int p) { return SetCtrlVal(p, T_INT, "7"); },
         UIE_BAD_VALUE_KIND},
        {"int into text", [](int p) { return SetCtrlVal(p, T_TEXT, 5); }, UIE_BAD_VALUE_KIND},
        {"null text",
         [](int p) { return SetCtrlVal(p, T_TEXT, static_cast<const char *>(nullptr)); },
         UIE_BAD_VALUE_KIND},
        {"value of a command button", [](int p) { return SetCtrlVal(p, T_COMMAND, 1); },
         UIE_BAD_VALUE_KIND},
        {"value of a timer", [](int p) { return SetCtrlVal(p, T_TIMER, 1); }, UIE_BAD_VALUE_KIND},
        {"value of a graph", [](int p) { return SetCtrlVal(p, T_GRAPH, 1.0); }, UIE_BAD_VALUE_KIND},
        {"colour beyond 24 bits", [](int p) { return SetCtrlVal(p, T_COLOR, 0x1000000); },
         UIE_BAD_VALUE_KIND},
        {"negative colour", [](int p) { return SetCtrlVal(p, T_COLOR, -1); }, UIE_BAD_VALUE_KIND},
        {"NaN into double numeric", [nan](int p) { return SetCtrlVal(p, T_DOUBLE, nan); },
         UIE_BAD_VALUE_KIND},
        {"int out of double numeric", [&i](int p) { return GetCtrlVal(p, T_DOUBLE, &i); },
         UIE_BAD_VALUE_KIND},
        {"double out of ring", [&d](int p) { return GetCtrlVal(p, T_RING, &d); },
         UIE_BAD_VALUE_KIND},
        {"text out of numeric", [&text](int p) { return GetCtrlVal(p, T_INT, text, sizeof text); },
         UIE_BAD_VALUE_KIND},
        {"text into no room", [&text](int p) { return GetCtrlVal(p, T_TEXT, text, 0); },
         UIE_BAD_VALUE_KIND},
        {"null result", [](int p) { return GetCtrlVal(p, T_INT, static_cast<int *>(nullptr)); },
         UIE_BAD_VALUE_KIND},
        {"unknown control", [](int p) { return SetCtrlVal(p, 99, 1); }, UIE_BAD_CONTROL},
        {"unknown control, read", [&i](int p) { return GetCtrlVal(p, 0, &i); }, UIE_BAD_CONTROL},
        {"unknown panel", [](int p) { return SetCtrlVal(p + 1000, T_INT, 1); }, UIE_BAD_PANEL},
        {"no panel", [](int) { return SetCtrlVal(0, T_INT, 1); }, UIE_BAD_PANEL},
        {"negative panel", [&d](int) { return GetCtrlVal(-3, T_DOUBLE, &d); }, UIE_BAD_PANEL},
    };
    const std::string before = Snapshot(panel_);
    for (const RefusedCase &c : cases) {
        EXPECT_EQ(c.call(panel_), c.error) << c.what;
        EXPECT_EQ(Snapshot(panel_), before) << c.what;
    }
}

// Covers when a commit is sent: typed digits wait for Return, while a step, a click and a choice
// in the ring commit at once.
TEST_F(ValuesTest, APersonsEditsCommitButTypingAloneDoesNot) {
    auto *spin = WidgetOf<QSpinBox>(panel_, T_INT);
    auto *ring = WidgetOf<QComboBox>(panel_, T_RING);
    auto *button = WidgetOf<QAbstractButton>(panel_, T_SWITCH);
    ASSERT_TRUE(spin && ring && button);

    // Typing 4 and then 2 passes through two numbers; neither may reach the callback before
    // Return.
    spin->selectAll();
    QTest::keyClicks(spin, "42");
    EXPECT_TRUE(gCommits.empty()) << "every key committed";
    QTest::keyClick(spin, Qt::Key_Return);
    ASSERT_EQ(gCommits.size(), 1u);
    EXPECT_EQ(gCommits[0].control, T_INT);
    EXPECT_EQ(gCommits[0].event, EVENT_COMMIT);
    EXPECT_EQ(gCommits[0].panel, panel_);
    int value = 0;
    GetCtrlVal(panel_, T_INT, &value);
    EXPECT_EQ(value, 42);

    spin->stepBy(1);
    button->click();
    emit ring->activated(1);
    // One commit from Return plus one from each of the three actions above, recorded in the order
    // they were made.
    ASSERT_EQ(gCommits.size(), 4u);
    EXPECT_EQ(gCommits[1].control, T_INT);
    EXPECT_EQ(gCommits[2].control, T_SWITCH);
    EXPECT_EQ(gCommits[3].control, T_RING);

    // A control without a callback commits to nobody.
    WidgetOf<QSpinBox>(panel_, T_QUIET)->stepBy(1);
    EXPECT_EQ(gCommits.size(), 4u);
}

}  // namespace
}  // namespace uitest
