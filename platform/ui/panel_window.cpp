// SetPanelAttribute and GetPanelAttribute: where a panel's window is, how large, and
// whether it is maximised. A window is always kept on a screen and never made smaller
// than its panel needs.
#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/ui/panel_table.h"
#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

// The point may lie on no screen, as in a gap between monitors; then the window's own screen
// serves, then the primary one. With no screen at all a 32768-pixel square stands in, so callers
// can clamp as usual.
QRect Available(const QWidget *window, QPoint near) {
    QScreen *screen = QGuiApplication::screenAt(near);
    if (screen == nullptr) screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? QRect(0, 0, 1 << 15, 1 << 15) : screen->availableGeometry();
}

// Keeps [start, start + length) inside [low, low + room), the start first.
int Fit(int start, int length, int low, int room) {
    // With low 0 and room 1920, a start of 1800 and length 400 gives 1520. A length of 2500 leaves
    // no slack, so the start becomes 0 and the far end sticks out.
    return std::max(low, std::min(start, low + std::max(0, room - length)));
}

int SetPlace(QWidget *window, int attribute, int value) {
    // move() places the frame, title bar included, so the frame's rectangle is what gets fitted.
    const QRect frame = window->frameGeometry();
    QPoint to = frame.topLeft();
    (attribute == ATTR_LEFT ? to.rx() : to.ry()) = value;
    // The screen is looked up at the new position, not the present one, so a panel can be sent to
    // another monitor.
    const QRect screen = Available(window, to);
    to.setX(Fit(to.x(), frame.width(), screen.left(), screen.width()));
    to.setY(Fit(to.y(), frame.height(), screen.top(), screen.height()));
    window->move(to);
    return UIE_NO_ERROR;
}

int SetSize(QWidget *window, int attribute, int value) {
    if (value <= 0) return UIE_BAD_VALUE_KIND;
    // A maximised window's size() is the maximised one; the side not being set must come from the
    // size it will restore to.
    QSize size = window->isMaximized() ? window->normalGeometry().size() : window->size();
    (attribute == ATTR_WIDTH ? size.rwidth() : size.rheight()) = value;
    const QRect screen = Available(window, window->frameGeometry().center());
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    // The frame around the inside takes its share of the screen too.
    const QSize frame = window->frameGeometry().size() - window->size();
    // The minimum is applied last and so wins over the screen. With 1910 pixels available, a width
    // of 3000 becomes 1910, but 2000 if the panel needs 2000.
    size = size.boundedTo(screen.size() - frame).expandedTo(least);
    window->resize(size);
    return UIE_NO_ERROR;
}

}  // namespace

}  // namespace qarn::ui

using namespace qarn::ui;

int SetPanelAttribute(int panel, int attribute, int value) {
    Panel *p = nullptr;
    if (int rc = Resolve(panel, &p); rc != UIE_NO_ERROR) return rc;
    QWidget *window = p->window;
    switch (attribute) {
        case ATTR_LEFT:
        case ATTR_TOP:
            return SetPlace(window, attribute, value);
        case ATTR_WIDTH:
        case ATTR_HEIGHT:
            return SetSize(window, attribute, value);
        case ATTR_WINDOW_ZOOM:
            if (value != VAL_NO_ZOOM && value != VAL_MAXIMIZE) return UIE_BAD_VALUE_KIND;
            // Only the maximised bit changes; other state bits, such as minimised, are kept.
            window->setWindowState(value == VAL_MAXIMIZE
                                       ? window->windowState() | Qt::WindowMaximized
                                       : window->windowState() & ~Qt::WindowMaximized);
            return UIE_NO_ERROR;
        default:
            return UIE_BAD_ATTRIBUTE;
    }
}

int GetPanelAttribute(int panel, int attribute, int *value) {
    Panel *p = nullptr;
    if (int rc = Resolve(panel, &p); rc != UIE_NO_ERROR) return rc;
    if (value == nullptr) return UIE_BAD_VALUE_KIND;
    const QWidget *window = p->window;
    const bool maximized = window->isMaximized();
    // While maximised, place and size are reported from the restored geometry. Otherwise left and
    // top come from the frame and width and height from the inside, matching what SetPlace and
    // SetSize work on.
    const QRect normal = maximized ? window->normalGeometry() : window->geometry();
    switch (attribute) {
        case ATTR_LEFT:
            *value = maximized ? normal.left() : window->frameGeometry().left();
            return UIE_NO_ERROR;
        case ATTR_TOP:
            *value = maximized ? normal.top() : window->frameGeometry().top();
            return UIE_NO_ERROR;
        case ATTR_WIDTH:
            *value = normal.width();
            return UIE_NO_ERROR;
        case ATTR_HEIGHT:
            *value = normal.height();
            return UIE_NO_ERROR;
        case ATTR_WINDOW_ZOOM:
            *value = maximized ? VAL_MAXIMIZE : VAL_NO_ZOOM;
            return UIE_NO_ERROR;
        default:
            return UIE_BAD_ATTRIBUTE;
    }
}
