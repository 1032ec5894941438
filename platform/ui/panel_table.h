// The toolkit's records of loaded panels and their controls. Everything here is touched
// on the user-interface thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/ui/ui.h"

class QTimer;

namespace qarn::ui {

enum class Kind {
    IntNumeric,        // QSpinBox
    DoubleNumeric,     // QDoubleSpinBox
    Ring,              // QComboBox: value = item index
    Switch,            // QCheckBox
    Toggle,            // checkable QPushButton
    Command,           // plain QPushButton
    Text,              // QLineEdit or QLabel showing a string
    NumericIndicator,  // QLineEdit or QLabel showing a number
    Led,               // QLabel drawn as a coloured circle
    Color,             // QPushButton holding a 24-bit RGB value
    Timer,             // hidden QWidget that ticks
    Graph,             // QCustomPlot
};

struct Graph;  // graph_state.h

struct Control {
    int number = 0;
    Kind kind = Kind::Command;
    QPointer<QWidget> widget;
    CtrlCallbackPtr callback = nullptr;

    // Int or double numeric, ring: a value the program set that the widget cannot show
    // as it is (beyond its limits, finer than its precision, no item of that index). The
    // control holds it and shows the nearest it can, until a person edits the control:
    // a value nobody touched is never changed by the toolkit.
    std::optional<double> held;

    // Numeric indicator: the value and how it was given (whole numbers show no point).
    double number_value = 0.0;
    bool shown_whole = false;
    int precision = 2;

    // LED: lit or not and its lit colour; colour control: its value.
    bool lit = false;
    int color = 0x00FF00;

    // Timer.
    QPointer<QTimer> timer;
    double interval = 1.0;
    bool enabled = true;
    bool ticking = false;  // its callback is running: no second tick meanwhile

    std::shared_ptr<Graph> graph;
};

struct Panel {
    int handle = 0;
    int parent = 0;
    QPointer<QWidget> window;
    std::map<int, Control> controls;
    int closeControl = 0;  // a title-bar close commits this control instead; 0: none
};

// Handles are never reused within a process run.
int NewPanelHandle();
void AddPanel(std::unique_ptr<Panel> panel);
// Removes the record (and the records of its child panels); the windows go later.
void RemovePanel(int handle);
Panel *FindPanel(int handle);
std::vector<Panel *> AllPanels();
Control *FindControl(int handle, int control);

// Entry-point checks: the calling thread first, then the panel, then the control.
// Each returns UIE_NO_ERROR or the error to give back.
int CheckThread();
int Resolve(int handle, Panel **panel);
int Resolve(int handle, int control, Panel **panel, Control **record);

}  // namespace qarn::ui
