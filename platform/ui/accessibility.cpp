/*
 * Gives assistive tools a spoken form of the panels' combo boxes, LEDs and graphs.
 * InstallAccessibility registers Factory, which Qt asks for an interface when a widget is first
 * queried and which chooses a class by the widget's class name and properties. The LED and graph
 * interfaces keep no state of their own: they look up the Control behind the widget at each query,
 * so the answer follows the panel. RefreshAccessible replaces an interface that was made too
 * early, and NotifyLedChanged announces a new LED state.
 */
#include "platform/ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>

#include <qcustomplot.h>

#include "platform/ui/graph_cursors.h"
#include "platform/ui/graph_state.h"
#include "platform/ui/panel_table.h"

namespace qarn::ui {
namespace {

// Searches every panel by widget address and returns a pointer into that panel's own controls, so
// it must not be kept beyond the entry's life. Callers have to expect nullptr for a widget no
// panel lists.
const Control *ControlOf(const QObject *widget) {
    for (Panel *panel : AllPanels())
        for (const auto &[number, control] : panel->controls)
            if (control.widget == widget) return &control;
    return nullptr;
}

// The label a control is the buddy of: its name when the panel file gives none.
QString BuddyText(const QWidget *widget) {
    const QWidget *window = widget->window();
    // The search covers the whole window, since a label need not share a parent with its buddy.
    // The mnemonic mark is dropped: "&Gain" is read as "Gain".
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy() == widget) return label->text().remove(QLatin1Char('&'));
    return QString();
}

QString NameOf(const QWidget *widget) {
    return widget->accessibleName().isEmpty() ? BuddyText(widget) : widget->accessibleName();
}

// Presents a combo box with its current choice as the value and its popup list as the single
// child. child and indexOfChild have to agree that the list is number 0, or a client walking the
// tree down and up again would lose its place.
class RingAccessible : public QAccessibleWidget {
  public:
    explicit RingAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return NameOf(widget());
        if (t == QAccessible::Value) return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The list of choices, as Qt's own combo box offers it.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child != nullptr && child->object() == combo()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        if (action == showMenuAction() || action == pressAction()) {
            // A disabled box swallows the action here and does not pass it on to the base class.
            if (combo()->isEnabled()) combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    // The cast holds because Factory makes this class only for the class name QComboBox, which Qt
    // passes for that class and those derived from it.
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
};

// An LED's state is its text: what a screen reader reads, what a test reads back.
class LedAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit LedAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    void *interface_cast(QAccessible::InterfaceType t) override {
        // The cast comes before the conversion to void *, because the text interface is a second
        // base class and its address differs from that of the object.
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return NameOf(widget());
        if (t == QAccessible::Value) return State();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    // Read-only text: the state.
    void selection(int, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString state = State();
        // A negative or too large end means the end of the text. For "не горит", 8 characters
        // long, text(3, -1) gives "горит", and an empty or reversed range gives an empty string.
        if (endOffset < 0 || endOffset > state.size()) endOffset = int(state.size());
        if (startOffset < 0) startOffset = 0;
        return startOffset >= endOffset ? QString()
                                        : state.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(State().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return 0; }
    void scrollToSubstring(int, int) override {}
    // Reports one run without attributes that spans the whole text, so a client stepping from run
    // to run reaches the end in one step.
    QString attributes(int, int *startOffset, int *endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

  private:
    QString State() const {
        const Control *c = ControlOf(object());
        // An LED that is not in a panel yet reads as empty text, not as unlit.
        return c == nullptr ? QString() : LedStateText(c->lit, c->color);
    }
};

class GraphAccessible : public QAccessibleWidget {
  public:
    explicit GraphAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Chart) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return NameOf(widget());
        if (t != QAccessible::Description) return QAccessibleWidget::text(t);
        // Keeps the widget's own description in front and appends the graph's, with a space only
        // when there is something to separate. A control without graph state yields the first part
        // alone.
        QString described = widget()->accessibleDescription();
        const Control *c = ControlOf(object());
        if (c != nullptr && c->graph) {
            if (!described.isEmpty()) described += QLatin1Char(' ');
            described += DescribeGraph(*c->graph);
        }
        return described;
    }
};

// Only the panels' controls: every other widget keeps Qt's own interface. (While a
// panel is read, an interface may be asked for before the widget has its properties:
// RefreshAccessible makes it anew once it has them.)
QAccessibleInterface *Factory(const QString &className, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    // The ctrlNumber property marks a panel control; nullptr tells Qt to go on and use its own
    // interface.
    if (widget == nullptr || !widget->property("ctrlNumber").isValid()) return nullptr;
    if (className == QLatin1String("QComboBox")) return new RingAccessible(widget);
    // A panel's plain text labels are QLabels too, so the kind decides, and the others fall
    // through to Qt.
    if (className == QLatin1String("QLabel") &&
        widget->property("ctrlKind").toString() == QLatin1String("led"))
        return new LedAccessible(widget);
    if (className == QLatin1String("QCustomPlot")) return new GraphAccessible(widget);
    return nullptr;
}

QString ColourName(int rgb) {
    switch (rgb) {
        case 0x00FF00:
            return QStringLiteral("зелёный");
        case 0xFF0000:
            return QStringLiteral("красный");
        case 0xFFFF00:
            return QStringLiteral("жёлтый");
        case 0x0000FF:
            return QStringLiteral("синий");
        case 0xFFFFFF:
            return QStringLiteral("белый");
        default:
            // Padding keeps leading zeros that the number alone would lose: 0x0080FF prints as
            // "80ff", becomes "0080ff" and is read as "цвет #0080FF".
            return QStringLiteral("цвет #") +
                   QString::number(rgb, 16).rightJustified(6, QLatin1Char('0')).toUpper();
    }
}

}  // namespace

void InstallAccessibility() {
    QAccessible::installFactory(Factory);
}

void RefreshAccessible(QWidget *widget) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    // An interface of one of our classes is kept, as it reads its data afresh and clients may be
    // holding it.
    if (face == nullptr || dynamic_cast<RingAccessible *>(face) != nullptr ||
        dynamic_cast<LedAccessible *>(face) != nullptr ||
        dynamic_cast<GraphAccessible *>(face) != nullptr)
        return;
    // Qt caches the interface by widget, so without this deletion the next query would return the
    // old one. That query runs Factory again, and Qt keeps the result.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
    QAccessible::queryAccessibleInterface(widget);
}

// The colour is named only for a lit LED, so a change of rgb while it is off leaves the text as it
// was.
QString LedStateText(bool lit, int rgb) {
    return lit ? QStringLiteral("горит, ") + ColourName(rgb) : QStringLiteral("не горит");
}

void NotifyLedChanged(QWidget *led, const QString &state) {
    // With no assistive client active there is nobody to tell, and the event is not built.
    if (led == nullptr || !QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(led, state);
    QAccessible::updateAccessibility(&event);
}

}  // namespace qarn::ui
