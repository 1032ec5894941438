#include "platform/ui/indicators.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "platform/ui/accessibility.h"

namespace qarn::ui {
namespace {

constexpr int kUnlit = 0x404040;
constexpr int kSmallestLed = 8;
constexpr int kLargestLed = 64;

QColor Rgb(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

void SetWidgetText(QWidget *widget, const QString &text) {
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(text);
        edit->setCursorPosition(0);  // a long message reads from its start
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(text);
    }
}

QString WidgetText(QWidget *widget) {
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) return edit->text();
    if (auto *label = qobject_cast<QLabel *>(widget)) return label->text();
    return QString();
}

void ShowNumber(Control &control) {
    const QString text = control.shown_whole
                             ? QString::number(static_cast<long long>(control.number_value))
                             : QString::number(control.number_value, 'f', control.precision);
    SetWidgetText(control.widget, text);
}

void ShowLed(Control &control) {
    auto *label = qobject_cast<QLabel *>(control.widget.data());
    if (label == nullptr) return;
    // A label in a layout may be made smaller than it was at load, down to the minimum
    // size the file gives it: the light is drawn at that size, so it is never cut.
    const QSize minimum = label->minimumSize();
    const QSize room = minimum.width() > 0 && minimum.height() > 0 ? minimum : label->size();
    const int side = std::clamp(std::min(room.width(), room.height()), kSmallestLed, kLargestLed);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = Rgb(control.lit ? control.color : kUnlit);
    painter.setPen(color.darker(150));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0.5, 0.5, side - 1.0, side - 1.0));
    painter.end();
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignCenter);
    NotifyLedChanged(label, LedStateText(control.lit, control.color));
}

// Setting a style sheet repolishes the widget even when the sheet is the same, and each
// repolish gives it a new palette, under which the style caches the button's picture
// anew: done on every redraw, the style's pixmap cache filled up and memory grew.
void ShowSwatch(Control &control) {
    if (!control.widget) return;
    const QString sheet =
        QStringLiteral("background-color: %1;").arg(Rgb(control.color).name(QColor::HexRgb));
    if (control.widget->styleSheet() != sheet) control.widget->setStyleSheet(sheet);
}

}  // namespace qarn::ui
