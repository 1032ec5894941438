// The value a control holds, as the program sets and reads it. Setting never commits.
// A numeric or ring given a value its widget cannot show as it is (outside the limits,
// finer than the precision, no such item) holds that value, showing the nearest it can,
// until a person edits it.
#pragma once

#include <cstddef>

#include <QByteArray>

#include "platform/ui/panel_table.h"

namespace qarn::ui {

int SetIntValue(Control &control, int value);
int SetDoubleValue(Control &control, double value);
int SetTextValue(Control &control, const char *value);
int GetIntValue(const Control &control, int *value);
int GetDoubleValue(const Control &control, double *value);
int GetTextValue(const Control &control, char *value, std::size_t size);

// A value as a person enters it: only what the widget can show (clipped into the limits,
// rounded to the precision); a ring takes only one of its items.
int EnterIntValue(Control &control, int value);
int EnterDoubleValue(Control &control, double value);

// Copies UTF-8 text into a buffer of size bytes, cut at a character boundary.
void CopyText(const QByteArray &text, char *out, std::size_t size);

}  // namespace qarn::ui
