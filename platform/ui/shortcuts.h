// Keys that press a button of a panel: the panel file's `keys` property, key names
// separated by ";" ("Space;F5", "Ctrl+S", "Escape"). While the panel's window is
// active the key presses the button as a click would: a dimmed button does not react,
// and a switch flips. Space stays with a focused control that takes it itself (a
// button, a check box, a field), so the keyboard still works every control.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QWidget>

#include "platform/ui/panel_table.h"

namespace qarn::ui {

// The keys the widget's `keys` property names; false when one is no key.
bool ReadShortcuts(const QWidget *widget, QList<QKeySequence> *keys);
void SetUpShortcuts(Control &control);

}  // namespace qarn::ui
