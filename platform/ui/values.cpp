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

namespace qarn_ui {
namespace {

bool IsRgb(int value) {
    return value >= 0 && value <= 0xFFFFFF;
}

}  // namespace

int SetIntValue(Control &control, int value) {
    QWidget *widget = control.widget;
    const QSignalBlocker quiet(widget);
    switch (control.kind) {
        case Kind::IntNumeric:
            qobject_cast<QSpinBox *>(widget)->setValue(value);
            break;
        case Kind::DoubleNumeric:
            qobject_cast<QDoubleSpinBox *>(widget)->setValue(value);
            break;
        case Kind::Ring: {
            auto *ring = qobject_cast<QComboBox *>(widget);
            if (value < 0 || value >= ring->count()) return UIE_BAD_VALUE_KIND;
            ring->setCurrentIndex(value);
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
        case Kind::DoubleNumeric:
            if (std::isnan(value)) return UIE_BAD_VALUE_KIND;
            qobject_cast<QDoubleSpinBox *>(widget)->setValue(value);
            break;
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

int GetIntValue(const Control &control, int *value) {
    if (value == nullptr) return UIE_BAD_VALUE_KIND;
    QWidget *widget = control.widget;
    switch (control.kind) {
        case Kind::IntNumeric:
            *value = qobject_cast<QSpinBox *>(widget)->value();
            break;
        case Kind::Ring:
            *value = qobject_cast<QComboBox *>(widget)->currentIndex();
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
            *value = qobject_cast<QDoubleSpinBox *>(widget)->value();
            break;
        case Kind::IntNumeric:
            *value = qobject_cast<QSpinBox *>(widget)->value();
            break;
        case Kind::NumericIndicator:
            *value = control.number_value;
            break;
        default:
            return UIE_BAD_VALUE_KIND;
    }
    return UIE_NO_ERROR;
}

void CopyText(const QByteArray &text, char *out, std::size_t size) {
    std::size_t n = std::min(static_cast<std::size_t>(text.size()), size - 1);
    // Step back over continuation bytes so no character is cut in half.
    if (n < static_cast<std::size_t>(text.size()))
        while (n > 0 &&
               (static_cast<unsigned char>(text[static_cast<qsizetype>(n)]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, text.constData(), n);
    out[n] = '\0';
}

int GetTextValue(const Control &control, char *value, std::size_t size) {
    if (control.kind != Kind::Text || value == nullptr || size == 0) return UIE_BAD_VALUE_KIND;
    CopyText(WidgetText(control.widget).toUtf8(), value, size);
    return UIE_NO_ERROR;
}

}  // namespace qarn_ui
