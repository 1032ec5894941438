// Hooks that let a test drive the toolkit as a person would, without anybody waiting:
// popups are answered from queues and recorded, and a control can be clicked.
// Off until EnableTesting(true); then no popup ever opens a window.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace qarn::ui::testing {

void EnableTesting(bool on);

// Message boxes shown since the last call, oldest first.
struct Message {
    std::string title;
    std::string text;
};
std::vector<Message> TakeMessages();

// File dialogs: each FileSelectPopup takes the next answer; with none queued it
// answers cancel. What each dialog was asked for is recorded.
void QueueFileAnswer(const std::string &path);
void QueueFileCancel();
struct FileDialog {
    std::string title;
    std::string directory;
    std::string fileSpec;
    int buttonLabel = 0;
    int restrictExtension = 0;
    int allowMakeDirectory = 0;
};
std::vector<FileDialog> TakeFileDialogs();

// Clicks a control: a command button commits; a switch or toggle flips, then commits;
// any other control commits its current value. Dimmed controls do not react. Returns
// what the callback returned, or a negative error.
int Click(int panel, int control);
// Sets a value as a user would and commits it.
int Enter(int panel, int control, int value);
int Enter(int panel, int control, double value);

// Delivers one tick of a timer control now (the event loop's rules apply: none while
// a modal popup is open, none while the timer is disabled).
int Tick(int panel, int control);

// Commits that a test wants GetUserEvent to see: queued, they end its next wait.
void QueueUserEvent(int panel, int control);

// Draws any queued replot of a graph now.
int ReplotNow(int panel, int control);

// On (the default), a graph hands the plot widget per pixel column only the points that
// decide what is drawn there; off, all of them, to take the pictures to compare with.
void SetColumnReduction(bool on);
// On (the default), a graph fills the steep lines of its trace as one-pixel runs; off,
// the plot widget draws every line itself.
void SetRunDrawing(bool on);
// Lines the graphs filled as runs since the last call.
long TakeFilledLineCount();

// What a graph shows, for checks: every point plotted, however few are drawn.
struct PlotInfo {
    int handle = 0;
    int style = 0;
    int color = 0;
    std::string legend;
    std::vector<double> x;
    std::vector<double> y;
};
std::vector<PlotInfo> Plots(int panel, int control);
struct AxisInfo {
    std::string name;
    bool autoscale = true;
    double min = 0.0;
    double max = 0.0;
    int divisions = -1;  // VAL_AUTO
};
AxisInfo Axis(int panel, int control, int axis);

// The widget behind a control (null if there is none), for checks of what it shows.
QWidget *Widget(int panel, int control);

// A graph worked with the mouse as a person would: real Qt events delivered to the
// plot widget at points given in the graph's own coordinates (x of the bottom axis, y
// of the left one). Over an axis, the point's other coordinate is replaced by a pixel
// just beside the plot area, on that axis. Each returns once the graph is redrawn.
enum class Place { Plot, XAxis, YAxis };
int Wheel(int panel, int control, double x, double y, int notches, Place where = Place::Plot);
// A left drag pans; with band (a right drag) it zooms to the rectangle.
int Drag(int panel, int control, double x0, double y0, double x1, double y1, bool band,
         Place where = Place::Plot);
// Cursor 1: a click; cursor 2: a Ctrl+click.
int ClickGraph(int panel, int control, double x, double y, int cursor = 1);
int DoubleClickGraph(int panel, int control, double x, double y);
int Hover(int panel, int control, double x, double y);
int LeaveGraph(int panel, int control);

struct CursorInfo {
    bool shown = false;
    double x = 0.0;
    double y = 0.0;
};
struct Readout {
    CursorInfo cursor[2];
    std::string text;         // all the read-out says, line by line
    std::string description;  // what the graph tells assistive technology
};
Readout GraphReadout(int panel, int control);

}  // namespace qarn::ui::testing
