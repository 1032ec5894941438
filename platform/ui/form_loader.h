// Reads the panel file: a Qt Designer form whose top-level children are the panels.
#pragma once

#include <map>
#include <memory>

#include <QString>
#include <QWidget>

#include "platform/ui/panel_table.h"

namespace qarn::ui {

// The panel widget of resource resourceId, freshly built and taken out of its form.
int ReadPanelWidget(const QString &path, int resourceId, std::unique_ptr<QWidget> *panel);
// The controls of a panel widget: every descendant with a ctrlNumber property.
int ReadControls(QWidget *panel, std::map<int, Control> *controls);
// The control a close from the window's title bar stands for (closeControl property):
// 0 when the panel names none; the control must be one of the panel's.
int ReadCloseControl(const QWidget *panel, const std::map<int, Control> &controls, int *control);

}  // namespace qarn::ui
