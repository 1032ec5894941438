// A panel's window placed, sized and maximised, always on the screen.
#include <QGuiApplication>
#include <QScreen>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// The odd starting value makes a call that reports success without writing anything show up in the
// caller's comparison. EXPECT is used because ASSERT cannot stand in a function that returns a
// value.
int Get(int panel, int attribute) {
    int value = -12345;
    EXPECT_EQ(GetPanelAttribute(panel, attribute, &value), 0);
    return value;
}

using PanelWindowTest = UiTest;

// First sets values that fit and expects them back unchanged, then asks for impossible ones and
// expects them to be adjusted.
TEST_F(PanelWindowTest, PlaceAndSizeReadBackWithinTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    DisplayPanel(panel_);
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_WIDTH, 500), 0);
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_HEIGHT, 400), 0);
    // Offsets are taken from the available area's own corner, which need not be 0, 0 when a
    // desktop panel takes up an edge.
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_LEFT, screen.left() + 20), 0);
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_TOP, screen.top() + 30), 0);
    EXPECT_EQ(Get(panel_, ATTR_WIDTH), 500);
    EXPECT_EQ(Get(panel_, ATTR_HEIGHT), 400);
    EXPECT_EQ(Get(panel_, ATTR_LEFT), screen.left() + 20);
    EXPECT_EQ(Get(panel_, ATTR_TOP), screen.top() + 30);

    // Remembered on a larger screen: brought onto this one.
    SetPanelAttribute(panel_, ATTR_WIDTH, screen.width() + 900);
    SetPanelAttribute(panel_, ATTR_LEFT, screen.right() + 3000);
    EXPECT_LE(Get(panel_, ATTR_WIDTH), screen.width());
    // QRect::right() is the last column inside, left + width - 1, hence the + 1. On an area from 0
    // with width 1920, right() is 1919 and left plus width may reach 1920.
    EXPECT_LE(Get(panel_, ATTR_LEFT) + Get(panel_, ATTR_WIDTH), screen.right() + 1);
    SetPanelAttribute(panel_, ATTR_TOP, -5000);
    EXPECT_EQ(Get(panel_, ATTR_TOP), screen.top());

    // Never smaller than the panel needs.
    SetPanelAttribute(panel_, ATTR_WIDTH, 1);
    EXPECT_GE(Get(panel_, ATTR_WIDTH),
              qarn::ui::testing::Widget(panel_, T_INT)->window()->minimumSizeHint().width());
}

// Zooms the window and back, then tries one bad argument of each sort and expects its own error
// code.
TEST_F(PanelWindowTest, MaximisedAndBackAndBadAsks) {
    EXPECT_EQ(Get(panel_, ATTR_WINDOW_ZOOM), VAL_NO_ZOOM);
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE), 0);
    EXPECT_EQ(Get(panel_, ATTR_WINDOW_ZOOM), VAL_MAXIMIZE);
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_WINDOW_ZOOM, VAL_NO_ZOOM), 0);
    EXPECT_EQ(Get(panel_, ATTR_WINDOW_ZOOM), VAL_NO_ZOOM);

    int value = 0;
    EXPECT_EQ(SetPanelAttribute(panel_, ATTR_WINDOW_ZOOM, 2), UIE_BAD_VALUE_KIND);
    // A height of 0 is refused outright, while the width of 1 in the test above is followed by a
    // width of at least the minimum hint.
    EXPECT_EQ(SetPanelAttribute(panel_, ATTR_HEIGHT, 0), UIE_BAD_VALUE_KIND);
    // Dimming belongs to controls, so a panel does not know this attribute.
    EXPECT_EQ(SetPanelAttribute(panel_, ATTR_DIMMED, 0), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(GetPanelAttribute(panel_, ATTR_LEFT, nullptr), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(GetPanelAttribute(panel_ + 100, ATTR_LEFT, &value), UIE_BAD_PANEL);
}

}  // namespace
}  // namespace uitest
