// The main panel at the sizes a person meets: it fits a 1280x720 screen, and at every
// size it allows no control covers another and no text is cut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"

namespace {

// Room a window manager's title bar and frame leave of a 1280x720 screen.
constexpr int kWidest = 1280;
// 720 less 30 for the title bar and frame; the width is used whole.
constexpr int kTallest = 690;

// Picks the widgets that show something themselves. Containers such as scroll areas are left out,
// since they lie under their children by design and would count as overlapping.
bool Shows(QWidget *w) {
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
           qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QLineEdit *>(w) ||
           qobject_cast<QLabel *>(w) || qobject_cast<QCustomPlot *>(w);
}

// What a widget's place is measured against: the scrolled part it sits in, or the window.
QWidget *FrameOf(QWidget *w, QWidget *window) {
    // A QScrollArea holds a viewport, which holds the scrolled widget, so the area is the
    // grandparent of p. Comparing area->widget() with p rules out other widgets at the same depth.
    for (QWidget *p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(
                p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
            area != nullptr && area->widget() == p)
            return p;
    return window;
}

std::string Name(QWidget *w) {
    return w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
}

// The width the text a widget shows needs, with the room its frame and buttons take.
int TextRoom(QWidget *w) {
    const QFontMetrics &fm = w->fontMetrics();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        // A picture has no text to measure, so its own width is what must fit.
        if (!label->pixmap().isNull()) return label->pixmap().width();
        // A wrapped label can be narrow and grow taller instead; 0 lets any width pass, and
        // CheckLayout checks its height.
        return label->wordWrap() ? 0 : label->minimumSizeHint().width();
    }
    // Has to come before the general button case, because QCheckBox is a QAbstractButton too and
    // its hint includes the box beside the text.
    if (qobject_cast<QCheckBox *>(w) != nullptr) return w->minimumSizeHint().width();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return fm.horizontalAdvance(button->text()) + 8;
    // Measures the value now shown, not the longest one possible: text 40 pixels wide asks for 64.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return fm.horizontalAdvance(spin->text()) + 24;
    if (auto *ring = qobject_cast<QComboBox *>(w))
        return fm.horizontalAdvance(ring->currentText()) + 24;
    if (auto *edit = qobject_cast<QLineEdit *>(w)) return fm.horizontalAdvance(edit->text()) + 6;
    return w->minimumSizeHint().width();
}

void CheckLayout(QWidget *window, const char *size) {
    // Applies the layout at once and then delivers pending events; without both, the geometry read
    // below could still be that of the previous size.
    window->layout()->activate();
    QApplication::processEvents();
    // The line edit inside a spin box or combo box is part of that control, so children of such
    // widgets are skipped rather than reported as covering their parent.
    std::vector<QWidget *> shown;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (Shows(w) && w->isVisibleTo(window) && !qobject_cast<QLineEdit *>(w->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
            !qobject_cast<QComboBox *>(w->parentWidget()))
            shown.push_back(w);
    for (QWidget *w : shown) {
        QWidget *frame = FrameOf(w, window);
        const QRect place(w->mapTo(frame, QPoint(0, 0)), w->size());
        EXPECT_TRUE(frame->rect().contains(place))
            << Name(w) << " reaches out of its part at " << size;
        EXPECT_GE(w->width(), TextRoom(w)) << Name(w) << " cut at " << size;
        // For wrapped text the height needed depends on the width the label was given; other
        // widgets need at least one line of their font.
        if (auto *label = qobject_cast<QLabel *>(w); label != nullptr && label->wordWrap())
            EXPECT_GE(w->height(), label->heightForWidth(w->width()))
                << Name(w) << " cut at " << size;
        else
            EXPECT_GE(w->height(), w->fontMetrics().height()) << Name(w) << " cut at " << size;
        for (QWidget *other : shown) {
            // Comparing addresses visits each pair once and skips the widget itself. Pairs in
            // different frames are skipped because their coordinates have different origins.
            if (other <= w || FrameOf(other, window) != frame || w->isAncestorOf(other) ||
                other->isAncestorOf(w))
                continue;
            // Touching edges are allowed: a widget 10 wide at x = 0 ends at pixel 9 and does not
            // intersect one starting at x = 10.
            const QRect there(other->mapTo(frame, QPoint(0, 0)), other->size());
            EXPECT_FALSE(place.intersects(there))
                << Name(w) << " and " << Name(other) << " overlap at " << size;
        }
    }
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        // The top-level window is reached through one of its controls, since the panel handle is
        // only a number.
        window_ = qarn::ui::testing::Widget(ManualPanelHandle, MAIN_GRAPH)->window();
        // The longest texts the program puts there.
        SetCtrlVal(ManualPanelHandle, MAIN_RATE_TEXT,
                   "Rate=120.00kHz (Fadc=120.00kHz, delay=0.000 ms");
        SetCtrlVal(
            ManualPanelHandle, MAIN_STATUS_TEXT,
            "Сбор данных не начат: идёт тест связи; дождитесь конца или нажмите «Стоп потока»");
        DisplayPanel(ManualPanelHandle);
    }
    void TearDown() override { DiscardPanel(ManualPanelHandle); }
    QWidget *window_ = nullptr;
};

TEST_F(WindowTest, ItFitsASmallLaptopScreen) {
    // Takes the larger value in each direction: 1000x600 and 900x700 give 1000x700.
    const QSize least = window_->minimumSize().expandedTo(window_->minimumSizeHint());
    EXPECT_LE(least.width(), kWidest);
    EXPECT_LE(least.height(), kTallest);
}

TEST_F(WindowTest, NoControlCoversAnotherAndNoTextIsCutAtAnySize) {
    const QSize least = window_->minimumSize().expandedTo(window_->minimumSizeHint());
    const struct {
        QSize size;
        const char *what;
    } sizes[] = {{least, "its smallest size"},
                 {QSize(kWidest, kTallest), "1280x690"},
                 {QSize(1920, 1050), "1920x1050"}};
    // Goes from the smallest size up on the same window, so the layout is also exercised as it
    // grows.
    for (const auto &s : sizes) {
        window_->resize(s.size);
        CheckLayout(window_, s.what);
    }
}

TEST_F(WindowTest, TheSynchronisationPanelFitsToo) {
    // The main panel from SetUp stays loaded meanwhile; this one has its own handle and is
    // discarded here, as TearDown handles only the main panel.
    const int sync = LoadPanel(0, testsupport::PanelFilePath().c_str(), SYNC_PANEL);
    ASSERT_GT(sync, 0);
    QWidget *window = qarn::ui::testing::Widget(sync, SYNC_MODE)->window();
    DisplayPanel(sync);
    window->resize(window->minimumSizeHint());
    CheckLayout(window, "its smallest size");
    DiscardPanel(sync);
}

}  // namespace
