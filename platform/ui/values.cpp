/*
 * Moves values between the program and the widgets, with control.kind choosing the widget class or
 * record field that carries the value. For numerics and rings a setter writes the widget, reads it
 * back and keeps the given value in control.held if the two differ; the getters prefer held to the
 * widget. Number indicators, LEDs and colours keep their value in the control record, and the
 * display is refreshed from it. The Enter functions use the same setters, then drop held so that
 * the widget's own value counts.
 */
#include "platform/ui/values.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "platform/ui/indicators.h"

namespace qarn::ui {
namespace {

bool IsRgb(int value) {
    return value >= 0 && value <= 0xFFFFFF;
}

// What the widget shows is all the control holds, unless that differs from what was given.
void HoldUnlessShown(Control &control, double given, double shown) {
    // With an upper limit of 10, a given 12 shows as 10 and 12 is held; a later 5 shows as 5 and
    // clears the held value.
    if (given == shown)
        control.held.reset();
    else
        control.held = given;
}

bool IsItem(const QComboBox *ring, int value) {
    return value >= 0 && value < ring->count();
}

}  // namespace

int SetIntValue(Control &control, int value) {
    QWidget *widget = control.widget;
    // Changing a spin box, ring or button emits Qt signals as an edit would; they stay blocked
    // until the function returns, on the error paths too.
    const QSignalBlocker quiet(widget);
    switch (control.kind) {
        case Kind::IntNumeric: {
            auto *spin = qobject_cast<QSpinBox *>(widget);
            spin->setValue(value);
            HoldUnlessShown(control, value, spin->value());
            break;
        }
        case Kind::DoubleNumeric: {
            auto *spin = qobject_cast<QDoubleSpinBox *>(widget);
            spin->setValue(value);
            HoldUnlessShown(control, value, spin->value());
            break;
        }
        case Kind::Ring: {
            // A value with no item shows no item.
            auto *ring = qobject_cast<QComboBox *>(widget);
            // With three items, value 7 selects index -1 and 7 is held. Value -1 also selects no
            // item, but equals the index read back, so nothing needs holding.
            ring->setCurrentIndex(IsItem(ring, value) ? value : -1);
            HoldUnlessShown(control, value, ring->currentIndex());
            break;
        }
        case Kind::Switch:
        case Kind::Toggle:
            qobject_cast<QAbstractButton *>(widget)->setChecked(value != 0);
            break;
        case Kind::NumericIndicator:
            control.number_value = value;
            control.shown_whole = true;
            ShowNumber(control);
            break;
        case Kind::Led:
            control.lit = value != 0;
            ShowLed(control);
            break;
        case Kind::Color:
            // Checked before the record changes, so a refused colour leaves the old one in place.
            if (!IsRgb(value)) return UIE_BAD_VALUE_KIND;
            control.color = value;
            ShowSwatch(control);
            break;
        default:
            return UIE_BAD_VALUE_KIND;
    }
    return UIE_NO_ERROR;
}

int SetDoubleValue(Control &control, double value) {
    QWidget *widget = control.widget;
    const QSignalBlocker quiet(widget);
    switch (control.kind) {
        case Kind::DoubleNumeric: {
            // NaN equals nothing, itself included, so it could never match what the spin box
            // shows.
            if (std::isnan(value)) return UIE_BAD_VALUE_KIND;
            auto *spin = qobject_cast<QDoubleSpinBox *>(widget);
            // At two decimals, 1.234 shows as 1.23 and 1.234 is held, so GetDoubleValue still
            // returns 1.234.
            spin->setValue(value);
            HoldUnlessShown(control, value, spin->value());
            break;
        }
        case Kind::NumericIndicator:
            control.number_value = value;
            control.shown_whole = false;
            ShowNumber(control);
            break;
        default:
            return UIE_BAD_VALUE_KIND;
    }
    return UIE_NO_ERROR;
}

int SetTextValue(Control &control, const char *value) {
    if (control.kind != Kind::Text || value == nullptr) return UIE_BAD_VALUE_KIND;
    SetWidgetText(control.widget, QString::fromUtf8(value));
    return UIE_NO_ERROR;
}

// Reads less than SetIntValue accepts: a DoubleNumeric can be set from an int but is refused here,
// since its value may have a fraction.
int GetIntValue(const Control &control, int *value) {
    if (value == nullptr) return UIE_BAD_VALUE_KIND;
    QWidget *widget = control.widget;
    switch (control.kind) {
        // Only ints are ever held by these two.
        case Kind::IntNumeric:
            *value = control.held ? static_cast<int>(*control.held)
                                  : qobject_cast<QSpinBox *>(widget)->value();
            break;
        case Kind::Ring:
            *value = control.held ? static_cast<int>(*control.held)
                                  : qobject_cast<QComboBox *>(widget)->currentIndex();
            break;
        case Kind::Switch:
        case Kind::Toggle:
            *value = qobject_cast<QAbstractButton *>(widget)->isChecked() ? 1 : 0;
            break;
        case Kind::Led:
            *value = control.lit ? 1 : 0;
            break;
        case Kind::Color:
            *value = control.color;
            break;
        case Kind::NumericIndicator: {
            // Only a whole number in range reads back as an int; anything else would be lost.
            const double v = control.number_value;
            // The negated range test also rejects NaN, for which both comparisons are false. It
            // must come before the cast, which is undefined for a double outside int's range. So
            // 3.0 reads back as 3, while 2.5 and 3e9 are refused.
            if (!(v >= INT_MIN && v <= INT_MAX) || std::trunc(v) != v) return UIE_BAD_VALUE_KIND;
            *value = static_cast<int>(v);
            break;
        }
        default:
            return UIE_BAD_VALUE_KIND;
    }
    return UIE_NO_ERROR;
}

int GetDoubleValue(const Control &control, double *value) {
    if (value == nullptr) return UIE_BAD_VALUE_KIND;
    QWidget *widget = control.widget;
    switch (control.kind) {
        case Kind::DoubleNumeric:
            *value = control.held ? *control.held : qobject_cast<QDoubleSpinBox *>(widget)->value();
            break;
        case Kind::IntNumeric:
            *value = control.held ? *control.held : qobject_cast<QSpinBox *>(widget)->value();
            break;
        case Kind::NumericIndicator:
            *value = control.number_value;
            break;
        default:
            return UIE_BAD_VALUE_KIND;
    }
    return UIE_NO_ERROR;
}

int EnterIntValue(Control &control, int value) {
    // SetIntValue would accept a missing item by showing none and holding the number; refusing it
    // first keeps the current selection.
    if (control.kind == Kind::Ring && !IsItem(qobject_cast<QComboBox *>(control.widget), value))
        return UIE_BAD_VALUE_KIND;
    const int rc = SetIntValue(control, value);
    // With an upper limit of 10, entering 12 leaves 10 in the spin box, and dropping the held 12
    // makes the getters return 10.
    if (rc == UIE_NO_ERROR) control.held.reset();
    return rc;
}

int EnterDoubleValue(Control &control, double value) {
    const int rc = SetDoubleValue(control, value);
    if (rc == UIE_NO_ERROR) control.held.reset();
    return rc;
}

// size must be at least 1: at 0, size - 1 would wrap round and the copy would overrun the buffer.
// GetTextValue checks this before calling.
void CopyText(const QByteArray &text, char *out, std::size_t size) {
    std::size_t n = std::min(static_cast<std::size_t>(text.size()), size - 1);
    // Step back over continuation bytes so no character is cut in half.
    if (n < static_cast<std::size_t>(text.size()))
        while (n > 0 &&
               (static_cast<unsigned char>(text[static_cast<qsizetype>(n)]) & 0xC0) == 0x80)
            --n;
    // The terminator always fits, as n is at most size - 1. For a two-byte character and a size of
    // 2, n starts at 1, lands on the continuation byte and steps back to 0, giving an empty
    // string.
    std::memcpy(out, text.constData(), n);
    out[n] = '\0';
}

int GetTextValue(const Control &control, char *value, std::size_t size) {
    if (control.kind != Kind::Text || value == nullptr || size == 0) return UIE_BAD_VALUE_KIND;
    CopyText(WidgetText(control.widget).toUtf8(), value, size);
    return UIE_NO_ERROR;
}

}  // namespace qarn::ui
