// Control attributes, and the test hooks that work controls as a person would.
#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using AttributesTest = UiTest;

// Reads the drawn picture and not the stored attribute, at its middle pixel, away from the rim and
// corners.
QColor LedCentre(int panel, int control) {
    const QPixmap pixmap = WidgetOf<QLabel>(panel, control)->pixmap();
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(AttributesTest, AnLedShowsItsColourWhenLitAndDarkGreyWhenNot) {
    EXPECT_EQ(LedCentre(panel_, T_LED), QColor(255, 0, 0));  // lit, "#FF0000" in the file
    // This LED starts unlit, and every unlit LED here is the same 0x40 grey whatever its colour.
    EXPECT_EQ(LedCentre(panel_, T_LED_DEFAULT), QColor(0x40, 0x40, 0x40));

    ASSERT_EQ(SetCtrlVal(panel_, T_LED_DEFAULT, 1), 0);
    EXPECT_EQ(LedCentre(panel_, T_LED_DEFAULT), QColor(0, 255, 0));  // green unless told
    ASSERT_EQ(SetCtrlAttribute(panel_, T_LED, ATTR_INDICATOR_COLOR, 0x00FF00), 0);
    EXPECT_EQ(LedCentre(panel_, T_LED), QColor(0, 255, 0));
    int color = 0;
    ASSERT_EQ(GetCtrlAttribute(panel_, T_LED, ATTR_INDICATOR_COLOR, &color), 0);
    EXPECT_EQ(color, 0x00FF00);

    ASSERT_EQ(SetCtrlVal(panel_, T_LED, 0), 0);
    EXPECT_EQ(LedCentre(panel_, T_LED), QColor(0x40, 0x40, 0x40));
    // The new colour is accepted while the LED is off but must not show.
    ASSERT_EQ(SetCtrlAttribute(panel_, T_LED, ATTR_INDICATOR_COLOR, 0xFF0000), 0);
    EXPECT_EQ(LedCentre(panel_, T_LED), QColor(0x40, 0x40, 0x40)) << "unlit stays grey";
}

// Value and attribute are two ways to one colour: 0x123456 is read as the value, then 0xFFFF00 is
// set as the attribute and read back as the value. The style sheet writes it in lower-case
// hexadecimal.
TEST_F(AttributesTest, AColourControlHoldsItsColourAsValueAndAttribute) {
    int value = 0;
    ASSERT_EQ(GetCtrlVal(panel_, T_COLOR, &value), 0);
    EXPECT_EQ(value, 0x123456);
    EXPECT_TRUE(qarn::ui::testing::Widget(panel_, T_COLOR)->styleSheet().contains("#123456"));
    ASSERT_EQ(SetCtrlAttribute(panel_, T_COLOR, ATTR_INDICATOR_COLOR, 0xFFFF00), 0);
    GetCtrlVal(panel_, T_COLOR, &value);
    EXPECT_EQ(value, 0xFFFF00);
    EXPECT_TRUE(qarn::ui::testing::Widget(panel_, T_COLOR)->styleSheet().contains("#ffff00"));
}

// Each style sheet set repolishes the button under a new palette, and the style caches
// its picture anew under each: a redraw that showed the same colours again filled the
// style's pixmap cache pass after pass.
TEST_F(AttributesTest, ShowingAColourControlsColourAgainLeavesItsLookAlone) {
    QWidget *button = qarn::ui::testing::Widget(panel_, T_COLOR);
    // Polishing a widget for the first time sends style events of its own; doing it now keeps them
    // out of the count.
    button->ensurePolished();
    struct Restyles : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
                ++count;
            // false lets the event go on to the button, so counting does not alter what it does.
            return false;
        }
    } restyles;
    button->installEventFilter(&restyles);
    // The key changes whenever the palette is modified or replaced, so an equal key later means
    // the palette was left alone.
    const qint64 look = button->palette().cacheKey();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(SetCtrlVal(panel_, T_COLOR, 0x123456), 0);
        ASSERT_EQ(SetCtrlAttribute(panel_, T_COLOR, ATTR_INDICATOR_COLOR, 0x123456), 0);
    }
    EXPECT_EQ(restyles.count, 0);
    EXPECT_EQ(button->palette().cacheKey(), look);

    // A real change must still restyle, or the zero count above would also pass for a button that
    // never updates.
    ASSERT_EQ(SetCtrlVal(panel_, T_COLOR, 0x00FF00), 0);
    EXPECT_GT(restyles.count, 0) << "a new colour is shown";
    EXPECT_TRUE(button->styleSheet().contains("#00ff00"));
    button->removeEventFilter(&restyles);
}

TEST_F(AttributesTest, AClickedColourControlCommitsOnlyAColourChosenInItsDialog) {
    qarn::ui::testing::EnableTesting(false);
    auto *button = WidgetOf<QAbstractButton>(panel_, T_COLOR);
    // The dialog is cancelled first and accepted second, and the commits are counted after both.
    // Exactly one shows that the cancelled round reported nothing.
    for (bool accept : {false, true}) {
        // Armed before the click, because a modal dialog keeps click() from returning until
        // something closes it.
        QTimer::singleShot(50, [accept] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QColorDialog *>(w);
                // Passes over other windows and over a dialog that is already hidden.
                if (dialog == nullptr || !dialog->isVisible()) continue;
                // Set in both rounds, so the cancelled one also has a new colour that must be
                // thrown away.
                dialog->setCurrentColor(QColor(0, 255, 0));
                if (accept)
                    dialog->accept();
                else
                    dialog->reject();
            }
        });
        button->click();
    }
    qarn::ui::testing::EnableTesting(true);
    ASSERT_EQ(gCommits.size(), 1u);
    EXPECT_EQ(gCommits[0].control, T_COLOR);
    int value = 0;
    GetCtrlVal(panel_, T_COLOR, &value);
    EXPECT_EQ(value, 0x00FF00);
}

TEST_F(AttributesTest, PrecisionSetsTheDecimalsOfADoubleNumeric) {
    ASSERT_EQ(SetCtrlAttribute(panel_, T_DOUBLE, ATTR_PRECISION, 1), 0);
    EXPECT_EQ(WidgetOf<QDoubleSpinBox>(panel_, T_DOUBLE)->decimals(), 1);
    SetCtrlVal(panel_, T_DOUBLE, 2.24);
    EXPECT_DOUBLE_EQ(WidgetOf<QDoubleSpinBox>(panel_, T_DOUBLE)->value(),
                     2.2);  // one decimal shown
    double value = 0;
    GetCtrlVal(panel_, T_DOUBLE, &value);
    EXPECT_DOUBLE_EQ(value, 2.24) << "the value given is held, not its rounding";
    // 16 decimals are beyond what is accepted, and an integer control has no precision at all.
    // Both give the same error.
    EXPECT_EQ(SetCtrlAttribute(panel_, T_DOUBLE, ATTR_PRECISION, 16), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_PRECISION, 2), UIE_BAD_VALUE_KIND);
    EXPECT_TRUE(gCommits.empty());
}

// The control holds one value and shows another: limits and precision shape only what the spin box
// displays, and GetCtrlVal returns the value as it was given.
TEST_F(AttributesTest, LimitsAndPrecisionNeverChangeTheValueHeld) {
    auto *spin = WidgetOf<QDoubleSpinBox>(panel_, T_DOUBLE);
    ASSERT_NE(spin, nullptr);
    double value = 0;
    SetCtrlVal(panel_, T_DOUBLE, 2.5);
    // With a maximum of 0.16 the box shows 0.16 while 2.5 is still held. Raising the maximum to 5
    // brings 2.5 back on screen.
    ASSERT_EQ(SetCtrlAttribute(panel_, T_DOUBLE, ATTR_MAX_VALUE, 0.16), 0);
    EXPECT_DOUBLE_EQ(spin->maximum(), 0.16);
    EXPECT_DOUBLE_EQ(spin->value(), 0.16);
    GetCtrlVal(panel_, T_DOUBLE, &value);
    EXPECT_EQ(value, 2.5);
    ASSERT_EQ(SetCtrlAttribute(panel_, T_DOUBLE, ATTR_MAX_VALUE, 5), 0) << "an int is taken";
    EXPECT_EQ(spin->value(), 2.5);
    double limit = 0;
    ASSERT_EQ(GetCtrlAttribute(panel_, T_DOUBLE, ATTR_MAX_VALUE, &limit), 0);
    EXPECT_EQ(limit, 5.0);
    ASSERT_EQ(GetCtrlAttribute(panel_, T_DOUBLE, ATTR_MIN_VALUE, &limit), 0);
    // Changing the maximum left the minimum as it was.
    EXPECT_EQ(limit, -10.0);

    // At one decimal 1.23456 shows as 1.2. At five it shows in full again, which works only if the
    // rounding never reached the held value.
    SetCtrlVal(panel_, T_DOUBLE, 1.23456);
    ASSERT_EQ(SetCtrlAttribute(panel_, T_DOUBLE, ATTR_PRECISION, 1), 0);
    EXPECT_DOUBLE_EQ(spin->value(), 1.2);
    ASSERT_EQ(SetCtrlAttribute(panel_, T_DOUBLE, ATTR_PRECISION, 5), 0);
    EXPECT_EQ(spin->value(), 1.23456);
    GetCtrlVal(panel_, T_DOUBLE, &value);
    EXPECT_EQ(value, 1.23456);

    auto *ints = WidgetOf<QSpinBox>(panel_, T_INT);
    ASSERT_NE(ints, nullptr);
    // The control holds 5, below the new minimum, so it shows 10 and still returns 5.
    ASSERT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_MIN_VALUE, 10), 0);
    EXPECT_EQ(ints->value(), 10);
    int whole = 0;
    GetCtrlVal(panel_, T_INT, &whole);
    EXPECT_EQ(whole, 5);
    // An integer control takes only whole limits that fit an int: 2.5 has a fraction and 1e10 is
    // past 2147483647. A ring has no limits to set.
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_MIN_VALUE, 2.5), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_MAX_VALUE, 1e10), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_RING, ATTR_MAX_VALUE, 1), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(GetCtrlAttribute(panel_, T_INT, ATTR_MAX_VALUE, &whole), UIE_BAD_VALUE_KIND)
        << "limits are read as doubles";
    // The refused calls left the earlier minimum in place.
    EXPECT_EQ(ints->minimum(), 10);
    EXPECT_TRUE(gCommits.empty());
}

// One attribute covers two places: a button's label is its own text, other controls use the label
// widget that names them as its buddy.
TEST_F(AttributesTest, LabelsAreButtonTextsOrBuddyLabels) {
    char text[64];
    // Reading text takes the buffer's size as an extra argument. Cyrillic letters need two bytes
    // each in UTF-8, so "Включить" fills 16 bytes and the terminator.
    ASSERT_EQ(GetCtrlAttribute(panel_, T_SWITCH, ATTR_LABEL_TEXT, text, sizeof text), 0);
    EXPECT_STREQ(text, "Включить");
    ASSERT_EQ(GetCtrlAttribute(panel_, T_DOUBLE, ATTR_LABEL_TEXT, text, sizeof text), 0);
    EXPECT_STREQ(text, "Число");
    ASSERT_EQ(SetCtrlAttribute(panel_, T_DOUBLE, ATTR_LABEL_TEXT, "Порог"), 0);
    GetCtrlAttribute(panel_, T_DOUBLE, ATTR_LABEL_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "Порог");
    ASSERT_EQ(SetCtrlAttribute(panel_, T_COMMAND, ATTR_LABEL_TEXT, "Стоп"), 0);
    EXPECT_EQ(WidgetOf<QAbstractButton>(panel_, T_COMMAND)->text(), "Стоп");
    EXPECT_EQ(GetCtrlAttribute(panel_, T_INT, ATTR_LABEL_TEXT, text, sizeof text),
              UIE_BAD_VALUE_KIND)
        << "T_INT has no label";
}

// An attribute number that is unknown, or that belongs to plots, gives UIE_BAD_ATTRIBUTE. A known
// one with a wrong type, range or control gives UIE_BAD_VALUE_KIND.
TEST_F(AttributesTest, AttributesThatDoNotFitAreRefused) {
    int value = 0;
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, 9999, 1), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(GetCtrlAttribute(panel_, T_INT, 9999, &value), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_PLOT_LG_TEXT, "x"), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_DIMMED, "1"), UIE_BAD_VALUE_KIND);
    // A double is refused for an int attribute even when it is whole, while the opposite
    // direction, an int for a double, is taken further down.
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_DIMMED, 1.0), UIE_BAD_VALUE_KIND);
    // One above 0xFFFFFF, the largest colour.
    EXPECT_EQ(SetCtrlAttribute(panel_, T_LED, ATTR_INDICATOR_COLOR, 0x1000000), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_INDICATOR_COLOR, 0), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_INTERVAL, 0.5), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_TIMER, ATTR_INTERVAL, -1.0), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_TIMER, ATTR_DIMMED, 1), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel_, T_INT, ATTR_XNAME, "x"), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel_ + 1000, T_INT, ATTR_DIMMED, 1), UIE_BAD_PANEL);
    EXPECT_EQ(SetCtrlAttribute(panel_, 99, ATTR_DIMMED, 1), UIE_BAD_CONTROL);
    // Several of the calls above tried to dim T_INT, so one that failed only after acting would
    // show here.
    GetCtrlAttribute(panel_, T_INT, ATTR_DIMMED, &value);
    EXPECT_EQ(value, 0) << "a refused call dimmed it";

    // An int where a double is asked is taken; a double reads back any int attribute.
    EXPECT_EQ(SetCtrlAttribute(panel_, T_TIMER, ATTR_INTERVAL, 2), 0);
    double seconds = 0;
    ASSERT_EQ(GetCtrlAttribute(panel_, T_TIMER, ATTR_INTERVAL, &seconds), 0);
    EXPECT_EQ(seconds, 2.0);
    SetCtrlAttribute(panel_, T_INT, ATTR_DIMMED, 1);
    ASSERT_EQ(GetCtrlAttribute(panel_, T_INT, ATTR_DIMMED, &seconds), 0);
    EXPECT_EQ(seconds, 1.0);
}

// One click and the value it should leave. before only says whether there is a value to check; it
// is not compared.
struct ClickCase {
    int control;
    int before;  // value before the click (-1: none to check)
    int after;
};

TEST_F(AttributesTest, ClickFlipsSwitchesAndCommitsWithTheCallbacksResult) {
    // Gives each control its own result, so Click must return what this very callback returned.
    gOnCommit = [](int, int control) { return control * 100; };
    // The rows run in order on one panel: the second T_SWITCH row starts from the 1 that the first
    // left. T_INT stays at 5, since a click there commits without changing the value.
    const ClickCase cases[] = {
        {T_SWITCH, 0, 1}, {T_SWITCH, 1, 0}, {T_TOGGLE, 0, 1}, {T_COMMAND, -1, -1}, {T_INT, 5, 5},
    };
    for (const ClickCase &c : cases) {
        gCommits.clear();
        EXPECT_EQ(qarn::ui::testing::Click(panel_, c.control), c.control * 100);
        ASSERT_EQ(gCommits.size(), 1u);
        EXPECT_EQ(gCommits[0].control, c.control);
        if (c.before >= 0) {
            int value = -1;
            GetCtrlVal(panel_, c.control, &value);
            EXPECT_EQ(value, c.after) << c.control;
        }
    }
    // A timer has nothing to click, which is a different error from a control that does not exist.
    EXPECT_EQ(qarn::ui::testing::Click(panel_, T_TIMER), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(qarn::ui::testing::Click(panel_, 99), UIE_BAD_CONTROL);
}

TEST_F(AttributesTest, DimmedControlsNeitherCommitNorChange) {
    for (int control : {T_SWITCH, T_COMMAND, T_INT, T_RING, T_COLOR}) {
        ASSERT_EQ(SetCtrlAttribute(panel_, control, ATTR_DIMMED, 1), 0);
        int dimmed = 0;
        GetCtrlAttribute(panel_, control, ATTR_DIMMED, &dimmed);
        EXPECT_EQ(dimmed, 1);
        EXPECT_FALSE(qarn::ui::testing::Widget(panel_, control)->isEnabled());
        // Clicking a dimmed control is not an error: it returns 0 and no callback runs.
        EXPECT_EQ(qarn::ui::testing::Click(panel_, control), 0);
    }
    // Typed values are ignored in the same way, so T_INT must still hold 5 below.
    EXPECT_EQ(qarn::ui::testing::Enter(panel_, T_INT, 9), 0);
    EXPECT_EQ(qarn::ui::testing::Enter(panel_, T_RING, 1), 0);
    WidgetOf<QAbstractButton>(panel_, T_COMMAND)->click();  // a person cannot press it either
    EXPECT_TRUE(gCommits.empty());
    int value = -1;
    GetCtrlVal(panel_, T_SWITCH, &value);
    EXPECT_EQ(value, 0);
    GetCtrlVal(panel_, T_INT, &value);
    EXPECT_EQ(value, 5);

    SetCtrlAttribute(panel_, T_SWITCH, ATTR_DIMMED, 0);
    // Once enabled the same click commits, which shows that dimming alone had stopped it.
    qarn::ui::testing::Click(panel_, T_SWITCH);
    EXPECT_EQ(gCommits.size(), 1u);
}

TEST_F(AttributesTest, EnterSetsAValueAsAPersonWouldAndCommits) {
    ASSERT_EQ(qarn::ui::testing::Enter(panel_, T_INT, 42), 0);
    ASSERT_EQ(qarn::ui::testing::Enter(panel_, T_DOUBLE, 1.5), 0);
    ASSERT_EQ(qarn::ui::testing::Enter(panel_, T_COLOR, 0x00FF00), 0);
    // Each Enter commits once and in order, so the third entry is the colour control.
    ASSERT_EQ(gCommits.size(), 3u);
    EXPECT_EQ(gCommits[2].control, T_COLOR);
    double d = 0;
    GetCtrlVal(panel_, T_DOUBLE, &d);
    EXPECT_EQ(d, 1.5);

    gCommits.clear();
    // A ring takes only a value one of its items has, and an integer control no fraction. A
    // command button has no value to enter.
    EXPECT_EQ(qarn::ui::testing::Enter(panel_, T_RING, 5), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(qarn::ui::testing::Enter(panel_, T_INT, 1.5), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(qarn::ui::testing::Enter(panel_, T_LED, 1), UIE_BAD_VALUE_KIND) << "an indicator";
    EXPECT_EQ(qarn::ui::testing::Enter(panel_, T_COMMAND, 1), UIE_BAD_VALUE_KIND);
    // A refused entry must not reach the callback.
    EXPECT_TRUE(gCommits.empty());
}

}  // namespace
}  // namespace uitest
