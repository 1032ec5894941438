#include "platform/ui/control_setup.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <qcustomplot.h>

#include "platform/ui/accessibility.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/graph_state.h"
#include "platform/ui/indicators.h"
#include "platform/ui/shortcuts.h"
#include "platform/ui/testing_state.h"
#include "platform/ui/timer_control.h"

namespace qarn::ui {
namespace {

// A person picks a colour; the control commits only when the dialog is accepted. Under
// test no dialog opens and the click commits the colour the control holds.
void ChooseColor(int panel, int number) {
    Control *control = FindControl(panel, number);
    if (control == nullptr) return;
    if (Testing()) {
        Commit(panel, number);
        return;
    }
    const int old = control->color;
    QColor chosen;
    {
        ModalScope modal;
        chosen = QColorDialog::getColor(QColor((old >> 16) & 0xFF, (old >> 8) & 0xFF, old & 0xFF),
                                        control->widget->window(), QStringLiteral("Цвет"));
    }
    control = FindControl(panel, number);
    if (control == nullptr || !chosen.isValid()) return;
    control->color = static_cast<int>(chosen.rgb() & 0xFFFFFF);
    ShowSwatch(*control);
    Commit(panel, number);
}

void ReadOnlyText(QWidget *widget) {
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) edit->setReadOnly(true);
    // A string from the program is shown as it is, never as markup.
    if (auto *label = qobject_cast<QLabel *>(widget)) label->setTextFormat(Qt::PlainText);
}

}  // namespace

void SetUpControl(int panel, Control &control) {
    QWidget *widget = control.widget;
    const int number = control.number;
    auto commit = [panel, number] { Commit(panel, number); };
    // A person's edit replaces whatever the control held beyond what it showed.
    auto edited = [panel, number] {
        if (Control *record = FindControl(panel, number)) record->held.reset();
        Commit(panel, number);
    };

    switch (control.kind) {
        case Kind::IntNumeric: {
            auto *spin = qobject_cast<QSpinBox *>(widget);
            spin->setKeyboardTracking(false);  // commit on Enter, focus-out or a step
            QObject::connect(spin, &QSpinBox::valueChanged, spin, edited);
            break;
        }
        case Kind::DoubleNumeric: {
            auto *spin = qobject_cast<QDoubleSpinBox *>(widget);
            spin->setKeyboardTracking(false);
            QObject::connect(spin, &QDoubleSpinBox::valueChanged, spin, edited);
            break;
        }
        case Kind::Ring: {
            auto *ring = qobject_cast<QComboBox *>(widget);
            QObject::connect(ring, &QComboBox::activated, ring, edited);
            RefreshAccessible(ring);
            break;
        }
        case Kind::Switch:
        case Kind::Toggle: {
            // Every change a person makes, however made: a click, Space, a key of its
            // own, or assistive technology's toggle (which never clicks). The program's
            // own values come with signals blocked.
            auto *button = qobject_cast<QAbstractButton *>(widget);
            QObject::connect(button, &QAbstractButton::toggled, button, commit);
            SetUpShortcuts(control);
            break;
        }
        case Kind::Command: {
            auto *button = qobject_cast<QAbstractButton *>(widget);
            QObject::connect(button, &QAbstractButton::clicked, button, commit);
            SetUpShortcuts(control);
            break;
        }
        case Kind::Color: {
            auto *button = qobject_cast<QAbstractButton *>(widget);
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [panel, number] { ChooseColor(panel, number); });
            ShowSwatch(control);
            SetUpShortcuts(control);
            break;
        }
        case Kind::Text:
            ReadOnlyText(widget);
            break;
        case Kind::NumericIndicator:
            ReadOnlyText(widget);
            ShowNumber(control);
            break;
        case Kind::Led:
            ShowLed(control);
            RefreshAccessible(widget);
            break;
        case Kind::Timer:
            widget->hide();
            StartTimer(panel, control);
            break;
        case Kind::Graph:
            control.graph = MakeGraph(qobject_cast<QCustomPlot *>(widget));
            RefreshAccessible(widget);
            break;
    }
}

}  // namespace qarn::ui
