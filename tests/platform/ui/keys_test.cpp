// Keys that press buttons while their window is active.
#include <QApplication>
#include <QSpinBox>
#include <QTest>

#include <qcustomplot.h>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// Sends key events to the panel's window or a focused control and counts the commits they cause.
// SetUp shows the panel, activates its window and waits until it is active, since the keys depend
// on that. CommitsOf then counts a control's entries in gCommits.
class KeysTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        DisplayPanel(panel_);
        window_ = qarn::ui::testing::Widget(panel_, T_INT)->window();
        QApplication::setActiveWindow(window_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    }
    int CommitsOf(int control) {
        int n = 0;
        for (const Event &e : gCommits) n += e.control == control ? 1 : 0;
        return n;
    }
    QWidget *window_ = nullptr;
};

TEST_F(KeysTest, EachOfAButtonsKeysPressesIt) {
    QTest::keyClick(window_, Qt::Key_F9);
    QTest::keyClick(window_, Qt::Key_Q, Qt::ControlModifier);
    // Counts add up over a test: one commit for each key here, and still two after the press on
    // the dimmed button.
    EXPECT_EQ(CommitsOf(T_COMMAND), 2);
    SetCtrlAttribute(panel_, T_COMMAND, ATTR_DIMMED, 1);
    QTest::keyClick(window_, Qt::Key_F9);
    EXPECT_EQ(CommitsOf(T_COMMAND), 2) << "a dimmed button does not react";
}

TEST_F(KeysTest, SpaceStaysWithAFocusedControlThatTakesIt) {
    auto *spin = WidgetOf<QSpinBox>(panel_, T_INT);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Space);
    // The spin box has the focus and keeps Space, so the toggle must not fire.
    EXPECT_EQ(CommitsOf(T_TOGGLE), 0);

    auto *graph = WidgetOf<QCustomPlot>(panel_, T_GRAPH);
    graph->setFocus();
    QTest::keyClick(graph, Qt::Key_Space);
    EXPECT_EQ(CommitsOf(T_TOGGLE), 1);
    int on = 0;
    GetCtrlVal(panel_, T_TOGGLE, &on);
    EXPECT_EQ(on, 1) << "the toggle flips as under a click";
}

}  // namespace
}  // namespace uitest
