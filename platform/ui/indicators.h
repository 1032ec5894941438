// How controls that the program writes show their value.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/ui/panel_table.h"

namespace qarn::ui {

// Text of a QLineEdit or QLabel.
void SetWidgetText(QWidget *widget, const QString &text);
QString WidgetText(QWidget *widget);

void ShowNumber(Control &control);  // numeric indicator
void ShowLed(Control &control);
void ShowSwatch(Control &control);  // colour control

}  // namespace qarn::ui
