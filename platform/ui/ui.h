// The panel toolkit the program is written against, over Qt Widgets and QCustomPlot.
// Panels come from a Qt Designer form read at every LoadPanel (see docs/panel-file.md).
// Every call is made on the user-interface thread; an unknown panel or control, a
// wrong value kind or a call from another thread returns a negative error and
// changes nothing.
#pragma once

#include <cstddef>

// Callback of a control: (panel, control, event, callbackData, eventData1, eventData2).
using CtrlCallbackPtr = int (*)(int panel, int control, int event, void *callbackData,
                                int eventData1, int eventData2);

constexpr int EVENT_COMMIT = 1;
constexpr int EVENT_TIMER_TICK = 15;

// Errors (all negative).
constexpr int UIE_NO_ERROR = 0;
constexpr int UIE_FILE_NOT_FOUND = -1;      // panel file missing or unreadable
constexpr int UIE_BAD_PANEL_FILE = -2;      // not a form, duplicate numbers, unknown kind
constexpr int UIE_UNKNOWN_CALLBACK = -3;    // the file names a callback nobody registered
constexpr int UIE_NO_SUCH_RESOURCE = -4;    // no panel with that resource number
constexpr int UIE_BAD_PANEL = -5;           // unknown panel handle
constexpr int UIE_BAD_CONTROL = -6;         // unknown control number on that panel
constexpr int UIE_BAD_VALUE_KIND = -7;      // value or attribute does not fit the control
constexpr int UIE_BAD_ATTRIBUTE = -8;
constexpr int UIE_BAD_PLOT = -9;
constexpr int UIE_WRONG_THREAD = -10;
constexpr int UIE_NO_POPUP = -11;

// Attributes of SetCtrlAttribute / GetCtrlAttribute.
constexpr int ATTR_DIMMED = 500;            // int: 1 dimmed (no input), 0 enabled
constexpr int ATTR_PRECISION = 735;         // int: digits after the point of a numeric
constexpr int ATTR_INDICATOR_COLOR = 921;   // int RGB: colour of an LED or a colour control
constexpr int ATTR_GRAPH_EXTRA = 1140;      // graph: accepted and ignored
constexpr int ATTR_XNAME = 2001;            // graph, text: X axis name
constexpr int ATTR_YNAME = 2002;            // graph, text: left Y axis name
constexpr int ATTR_XDIVISIONS = 2003;       // graph, int: X divisions, or VAL_AUTO
constexpr int ATTR_GRID_COLOR = 2004;       // graph, int RGB
constexpr int ATTR_PLOT_BGCOLOR = 2005;     // graph, int RGB: plot-area background
constexpr int ATTR_INTERVAL = 2006;         // timer, double: seconds between ticks
constexpr int ATTR_ENABLED = 2007;          // timer, int: ticks delivered or not
constexpr int ATTR_LABEL_TEXT = 2008;       // any control, text: its label
// Numerics, double: the limits a person can enter (whole numbers on an int numeric).
// Neither they nor ATTR_PRECISION ever change the value a control holds.
constexpr int ATTR_MIN_VALUE = 2009;
constexpr int ATTR_MAX_VALUE = 2010;
// Graph, double: the rate of the X samples in kHz; a time axis in milliseconds is then
// drawn along the top (x / rate), and the cursors read times too. 0 hides it.
constexpr int ATTR_TIME_AXIS_KHZ = 2011;

// Attributes of SetPlotAttribute.
constexpr int ATTR_PLOT_LG_TEXT = 3001;     // text: legend entry of the plot

constexpr int VAL_AUTO = -1;                // for ATTR_XDIVISIONS

// Axes and scaling modes of SetAxisScalingMode.
constexpr int VAL_XAXIS = 0;
constexpr int VAL_LEFT_YAXIS = 1;
constexpr int VAL_MANUAL = 0;
constexpr int VAL_AUTOSCALE = 1;

// Data types of plotted arrays.
constexpr int VAL_CHAR = 0;
constexpr int VAL_SHORT_INTEGER = 1;
constexpr int VAL_INTEGER = 2;
constexpr int VAL_FLOAT = 3;
constexpr int VAL_DOUBLE = 4;
constexpr int VAL_UNSIGNED_SHORT_INTEGER = 5;
constexpr int VAL_UNSIGNED_INTEGER = 6;
constexpr int VAL_UNSIGNED_CHAR = 7;

// Plot styles: a line through the points, a marker (a filled circle) at each point and
// no line, or one vertical bar per point drawn up from the bottom of the visible value
// range (an autoscaled value axis then includes 0).
constexpr int VAL_THIN_LINE = 1;
constexpr int VAL_SCATTER = 2;
constexpr int VAL_VERTICAL_BAR = 3;

// DeleteGraphPlot.
constexpr int VAL_ALL_PLOTS = -1;
constexpr int VAL_DELAYED_DRAW = 0;
constexpr int VAL_IMMEDIATE_DRAW = 1;

// FileSelectPopup.
constexpr int VAL_SELECT_BUTTON = 0;
constexpr int VAL_OK_BUTTON = 1;
constexpr int VAL_SAVE_BUTTON = 2;
constexpr int VAL_LOAD_BUTTON = 3;
constexpr int VAL_NO_FILE_SELECTED = 0;
constexpr int VAL_EXISTING_FILE_SELECTED = 1;
constexpr int VAL_NEW_FILE_SELECTED = 2;
constexpr std::size_t MAX_PATHNAME_LEN = 512;  // the result buffer, NUL included

// Callbacks are bound by name: the panel file names them, the program registers them.
void RegisterCallback(const char *name, CtrlCallbackPtr function);

// Loads panel resourceId of the panel file (parent 0: a top-level panel). A fresh
// instance at every call; the handle is positive.
int LoadPanel(int parentPanel, const char *fileName, int resourceId);
int DisplayPanel(int panel);
int InstallPopup(int panel);   // shows it modal; the event loop goes on
int RemovePopup(int all);      // removes the top popup (all: every popup)
int DiscardPanel(int panel);

// The window of a panel: its place on the screen (the frame's top-left corner), the
// size of its inside, and whether it is maximised. A place or size that would not fit
// the screen is brought onto it; a size is never below what the panel needs. While
// maximised, the width and height are those it returns to.
constexpr int ATTR_LEFT = 4001;
constexpr int ATTR_TOP = 4002;
constexpr int ATTR_WIDTH = 4003;
constexpr int ATTR_HEIGHT = 4004;
constexpr int ATTR_WINDOW_ZOOM = 4005;
constexpr int VAL_NO_ZOOM = 0;
constexpr int VAL_MAXIMIZE = 1;
int SetPanelAttribute(int panel, int attribute, int value);
int GetPanelAttribute(int panel, int attribute, int *value);

int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const char *value);
int GetCtrlVal(int panel, int control, int *value);
int GetCtrlVal(int panel, int control, double *value);
int GetCtrlVal(int panel, int control, char *value, std::size_t size);

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char *value);
int GetCtrlAttribute(int panel, int control, int attribute, int *value);
int GetCtrlAttribute(int panel, int control, int attribute, double *value);
int GetCtrlAttribute(int panel, int control, int attribute, char *value, std::size_t size);

// Graphs. Plot calls return a positive plot handle.
int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max);
int PlotWaveform(int panel, int control, const void *y, int count, int yType, double yGain,
                 double yOffset, double x0, double dx, int plotStyle, int pointStyle,
                 int lineStyle, int pointFrequency, int color);
int PlotXY(int panel, int control, const void *x, const void *y, int count, int xType, int yType,
           int plotStyle, int pointStyle, int lineStyle, int pointFrequency, int color);
int DeleteGraphPlot(int panel, int control, int plot, int refresh);
int SetPlotAttribute(int panel, int control, int plot, int attribute, const char *value);
// The scaling the program set for an axis and the range shown now: a person may have
// zoomed or panned it (wheel, drag, rubber band; a double-click or Home goes back to
// the program's scaling). A zoom lasts until then, or until the program sets that
// axis' scaling to something else or renames the axis.
int GetAxisScalingMode(int panel, int control, int axis, int *mode, double *min, double *max);

// The graph as a picture, as it is shown now (zoom and cursors included), in the file
// at path. UIE_FILE_NOT_FOUND when the file cannot be written.
constexpr int VAL_PNG = 0;
constexpr int VAL_SVG = 1;
constexpr int VAL_PDF = 2;
int SaveGraphImage(int panel, int control, const char *path, int format);

// Event loop. RunUserInterface returns the code given to QuitUserInterface; calls nest.
int RunUserInterface();
int QuitUserInterface(int code);
int ProcessSystemEvents();
// Waits (wait 1) for the next commit on any control and reports it; that commit is
// consumed: its callback does not run. wait 0 returns 0 at once when none is pending.
int GetUserEvent(int wait, int *panel, int *control);
// Runs a control's callback now with this event, as if the control had sent it (a
// waiting GetUserEvent does not see it). The callback's result goes to *returnValue
// when that is not null. UIE_BAD_VALUE_KIND when the control has no callback.
int CallCtrlCallback(int panel, int control, int event, int eventData1, int eventData2,
                     int *returnValue);

// Modal popups. Timer ticks are held back while one is open.
int MessagePopup(const char *title, const char *message);
// Returns VAL_NO_FILE_SELECTED, VAL_EXISTING_FILE_SELECTED or VAL_NEW_FILE_SELECTED;
// pathName has room for MAX_PATHNAME_LEN bytes. A path that would not fit is refused
// with a message and counts as no selection.
int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char *pathName);

void Delay(double seconds);  // sleeps; processes no events

// Program path utilities. GetFullPathFromProject gives the running executable's full
// path when fileName names it (a ".exe" ending on either side is ignored); 0 on
// success, negative when the system does not tell it, the name differs or the path
// would not fit MAX_FULL_PATH_LEN bytes.
constexpr std::size_t MAX_FULL_PATH_LEN = 1024;
constexpr std::size_t MAX_DRIVENAME_LEN = 20;
constexpr std::size_t MAX_DIRNAME_LEN = 1024;
constexpr std::size_t MAX_FILENAME_LEN = 256;
int GetFullPathFromProject(const char *fileName, char *fullPath);
// drive: empty on this system; directory: with its trailing separator; each may be
// null. Negative (and every part empty) when a part would not fit its MAX_..._LEN.
int SplitPath(const char *path, char *drive, char *directory, char *fileName);
int SetDrive(int driveNumber);  // no drives here: does nothing, returns 0
int SetDir(const char *directory);
