/*
 * Turns the key names in a button's `keys` property into shortcuts of its window that click the
 * button. SetUpShortcuts reads the names through ReadShortcuts, has one application-wide event
 * filter installed on first need, and makes a QShortcut for each key. Before Qt tries a shortcut
 * it sends the focused control a ShortcutOverride event; the filter accepts it for Space where the
 * control uses that key, and Qt then delivers an ordinary key press.
 */
#include "platform/ui/shortcuts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

namespace qarn::ui {
namespace {

// Space typed into a control that uses it goes to the control, not to a shortcut.
class SpaceForFocus : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a bare Space is held back; Ctrl+Space, for one, can still be a shortcut.
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (qobject_cast<QAbstractButton *>(watched) != nullptr ||
            qobject_cast<QComboBox *>(watched) != nullptr ||
            qobject_cast<QAbstractSpinBox *>(watched) != nullptr ||
            qobject_cast<QAbstractItemView *>(watched) != nullptr ||
            (edit != nullptr && !edit->isReadOnly()))
            event->accept();
        // The event is marked but not swallowed, so it still goes on to the control.
        return false;
    }
};

void WatchSpace() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    qApp->installEventFilter(new SpaceForFocus(qApp));
}

}  // namespace

// A missing property is fine and leaves the list empty, but one that is present and names nothing,
// such as ";", gives false. On false the list may hold the keys read before the bad one.
bool ReadShortcuts(const QWidget *widget, QList<QKeySequence> *keys) {
    keys->clear();
    const QVariant names = widget->property("keys");
    if (!names.isValid()) return true;
    for (const QString &name : names.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QKeySequence key =
            QKeySequence::fromString(name.trimmed(), QKeySequence::PortableText);
        // A count other than one turns away both unreadable text and sequences of several key
        // presses.
        if (key.count() != 1 || key[0].key() == Qt::Key_unknown) return false;
        keys->append(key);
    }
    return !keys->isEmpty();
}

void SetUpShortcuts(Control &control) {
    auto *button = qobject_cast<QAbstractButton *>(control.widget.data());
    QList<QKeySequence> keys;
    if (button == nullptr || !ReadShortcuts(button, &keys) || keys.isEmpty()) return;
    WatchSpace();
    for (const QKeySequence &key : keys) {
        // The window owns the shortcut, but the button is the connection's context: once the
        // button is destroyed the lambda is no longer called with its pointer.
        auto *shortcut = new QShortcut(key, button->window());
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisibleTo(button->window())) button->click();
        });
    }
}

}  // namespace qarn::ui
