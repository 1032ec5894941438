// Which kind of control a widget of the panel file is, and its settings from the file.
#pragma once

#include <QWidget>

#include "platform/ui/panel_table.h"

namespace qarn::ui {

constexpr int kMaxPrecision = 15;

// Fills kind, callback and the kind's settings; the error says what is wrong.
int ReadControl(QWidget *widget, Control *control);
// "#RRGGBB" to 0xRRGGBB; false for anything else.
bool ParseColor(const QString &text, int *rgb);

}  // namespace qarn::ui
