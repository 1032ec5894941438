// What assistive technology learns of the controls where Qt's own interfaces say too
// little: a ring is named by what it sets (Qt names a combo box by its current item on
// this platform, whatever its accessible name), an LED tells whether it is lit and in
// which colour (as its text), and a graph is a chart that says what it shows. Names and
// descriptions come from the panel file (accessibleName, accessibleDescription).
#pragma once

#include <QString>
#include <QWidget>

namespace qarn::ui {

void InstallAccessibility();  // once the application exists
// For a ring, an LED or a graph of a freshly loaded panel: its interface is ours.
void RefreshAccessible(QWidget *widget);

// An LED's state in words: "горит, зелёный" or "не горит".
QString LedStateText(bool lit, int rgb);
// Tells assistive technology that an LED changed.
void NotifyLedChanged(QWidget *led, const QString &state);

}  // namespace qarn::ui
