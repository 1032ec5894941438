/*
 * Turns one widget of a panel file into a Control record: first its kind, then the settings of
 * that kind read from the widget's properties, then its shortcut keys and callback. ReadControl
 * drives the steps and stops at the first fault with that step's error code. A ctrlKind property
 * selects the reader for that kind; without one, the widget's class alone decides.
 */
#include "platform/ui/control_kinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <qcustomplot.h>

#include "platform/ui/registry.h"
#include "platform/ui/shortcuts.h"
#include "platform/ui/timer_control.h"

namespace qarn::ui {
namespace {

template <typename... Classes>
bool IsOneOf(QWidget *widget) {
    // The fold stops at the first class that matches. qobject_cast also accepts subclasses, and
    // yields null for a null widget.
    return ((qobject_cast<Classes *>(widget) != nullptr) || ...);
}

// Logs and returns the error code, so a caller can refuse a widget and leave in one statement.
int Refuse(QWidget *widget, const char *why) {
    qWarning("panel file: control %s: %s", qPrintable(widget->objectName()), why);
    return UIE_BAD_PANEL_FILE;
}

// On false, *kind is left as it was. Only for a QPushButton does the widget's state matter as well
// as its class.
bool KindByClass(QWidget *widget, Kind *kind) {
    if (IsOneOf<QCustomPlot>(widget))
        *kind = Kind::Graph;
    else if (IsOneOf<QDoubleSpinBox>(widget))
        *kind = Kind::DoubleNumeric;
    else if (IsOneOf<QSpinBox>(widget))
        *kind = Kind::IntNumeric;
    else if (IsOneOf<QComboBox>(widget))
        *kind = Kind::Ring;
    else if (IsOneOf<QCheckBox>(widget))
        *kind = Kind::Switch;
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        *kind = button->isCheckable() ? Kind::Toggle : Kind::Command;
    else if (IsOneOf<QLineEdit, QLabel>(widget))
        *kind = Kind::Text;
    else
        return false;
    return true;
}

int ReadNumericIndicator(QWidget *widget, Control *control) {
    if (!IsOneOf<QLineEdit, QLabel>(widget))
        return Refuse(widget, "a numeric indicator is a QLineEdit or a QLabel");
    control->kind = Kind::NumericIndicator;
    // Without the property the record keeps the precision it came with. Text such as "abc" clears
    // ok and 16 fails the upper bound, so both are refused.
    const QVariant precision = widget->property("precision");
    if (precision.isValid()) {
        bool ok = false;
        control->precision = precision.toInt(&ok);
        if (!ok || control->precision < 0 || control->precision > kMaxPrecision)
            return Refuse(widget, "precision is not a number from 0 to 15");
    }
    return UIE_NO_ERROR;
}

int ReadColorProperty(QWidget *widget, Control *control) {
    // An absent property passes and leaves the colour as it is, so callers must set their default
    // before calling.
    const QVariant color = widget->property("color");
    if (color.isValid() && !ParseColor(color.toString(), &control->color))
        return Refuse(widget, "color is not \"#RRGGBB\"");
    return UIE_NO_ERROR;
}

int ReadLed(QWidget *widget, Control *control) {
    if (!IsOneOf<QLabel>(widget)) return Refuse(widget, "an LED is a QLabel");
    control->kind = Kind::Led;
    control->lit = widget->property("lit").toBool();
    control->color = 0x00FF00;
    return ReadColorProperty(widget, control);
}

int ReadColorControl(QWidget *widget, Control *control) {
    if (!IsOneOf<QPushButton>(widget)) return Refuse(widget, "a colour control is a QPushButton");
    control->kind = Kind::Color;
    control->color = 0x000000;
    return ReadColorProperty(widget, control);
}

int ReadTimer(QWidget *widget, Control *control) {
    control->kind = Kind::Timer;
    const QVariant interval = widget->property("interval");
    if (interval.isValid()) {
        bool ok = false;
        control->interval = interval.toDouble(&ok);
        if (!ok || !IsValidInterval(control->interval))
            return Refuse(widget, "interval is not a positive number of seconds");
    }
    // "enabled" is QWidget's own property, so Qt Designer offers it as a check box.
    control->enabled = widget->property("enabled").toBool();
    return UIE_NO_ERROR;
}

int ReadKind(QWidget *widget, Control *control) {
    // A missing property reads as an empty string, so it is treated the same as a blank one.
    const QString kind = widget->property("ctrlKind").toString();
    if (kind.isEmpty()) {
        if (!KindByClass(widget, &control->kind)) return Refuse(widget, "no control of this class");
        return UIE_NO_ERROR;
    }
    if (kind == QLatin1String("numeric")) return ReadNumericIndicator(widget, control);
    if (kind == QLatin1String("led")) return ReadLed(widget, control);
    if (kind == QLatin1String("color")) return ReadColorControl(widget, control);
    if (kind == QLatin1String("timer")) return ReadTimer(widget, control);
    return Refuse(widget, "unknown ctrlKind");
}

}  // namespace

bool ParseColor(const QString &text, int *rgb) {
    // Checked before converting, because toInt is given no ok flag. *rgb is written only on a
    // match: "#FF8000" gives 0xFF8000, while "FF8000" and "#F80" return false.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch()) return false;
    *rgb = text.mid(1).toInt(nullptr, 16);
    return true;
}

int ReadControl(QWidget *widget, Control *control) {
    if (int rc = ReadKind(widget, control); rc != UIE_NO_ERROR) return rc;
    if (widget->property("keys").isValid()) {
        // The parsed list is dropped on return; it is read here so that bad keys refuse the file.
        // SetUpControl hands button controls to SetUpShortcuts separately.
        QList<QKeySequence> keys;
        if (!IsOneOf<QAbstractButton>(widget)) return Refuse(widget, "only a button has keys");
        if (!ReadShortcuts(widget, &keys)) return Refuse(widget, "keys names no key");
    }
    const QString callback = widget->property("callback").toString();
    if (!callback.isEmpty()) {
        // A name that finds nothing is an error, whereas a missing or empty name is accepted and
        // leaves the record's callback untouched.
        control->callback = FindCallback(callback.toStdString());
        if (control->callback == nullptr) {
            qWarning("panel file: control %s: no callback %s is registered",
                     qPrintable(widget->objectName()), qPrintable(callback));
            return UIE_UNKNOWN_CALLBACK;
        }
    }
    return UIE_NO_ERROR;
}

}  // namespace qarn::ui
