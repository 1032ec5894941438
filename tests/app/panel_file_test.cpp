// The panel file holds every control under its name, number and kind, with its callback,
// and both panels load with the program's callbacks registered.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"

namespace {

// Parses the panel form as XML into a map of controls keyed by widget name, then compares that map
// with two tables, one for each panel. Widgets without a control number are dropped on the way;
// the rest keep the panel, class, kind, callback and choice count found on them. The first two
// tests work on this parsed map alone, so they need no live widgets. The last one loads both
// panels from the same file through the toolkit and sets a value or attribute on controls of
// several kinds.
struct Control {
    int panel = 0;
    // Stays -1 until a ctrlNumber property is met, which is how ReadPanelFile tells controls from
    // other widgets; 0 counts as a valid number.
    int number = -1;
    std::string widgetClass, kind, callback;
    bool checkable = false;
    int items = 0;
};

// Reads the form: each widget with a control number, under the panel it belongs to.
std::map<std::string, Control> ReadPanelFile() {
    // A file that cannot be opened gives an empty map, which the first test rejects before it
    // looks anything up.
    std::map<std::string, Control> controls;
    QFile file(QString::fromStdString(testsupport::PanelFilePath()));
    if (!file.open(QIODevice::ReadOnly)) return controls;
    QXmlStreamReader xml(&file);
    struct Open {
        std::string name;
        Control c;
    };
    // Widgets nest in the form, so the open ones are kept as a stack: a property belongs to the
    // innermost, and the closing tag finishes it.
    std::vector<Open> widgets;
    // Carried from widget to widget: a panelResource value holds for every widget opened later,
    // until the next panelResource replaces it.
    int panel = 0;
    // The form puts a value in a child element of its property, so the property's name must be
    // remembered until that child is reached.
    std::string property;
    // A parse error also makes atEnd() true, so the loop ends there and the controls closed before
    // it are returned.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto tag = xml.name().toString().toStdString();
            if (tag == "widget") {
                Open o;
                o.name = xml.attributes().value("name").toString().toStdString();
                o.c.widgetClass = xml.attributes().value("class").toString().toStdString();
                o.c.panel = panel;
                widgets.push_back(o);
            } else if (tag == "property") {
                property = xml.attributes().value("name").toString().toStdString();
            } else if (tag == "item" && !widgets.empty() && widgets.back().c.widgetClass == "QComboBox") {
                // Layouts use "item" elements as well, so one counts as a choice only while the
                // innermost open widget is a combo box. The item's own text is read later as an
                // ordinary string property and matches none of the names below.
                ++widgets.back().c.items;
            } else if ((tag == "number" || tag == "string" || tag == "bool") && !widgets.empty()) {
                // Consumes everything up to the value's end tag, so the text is taken once here
                // and then compared under each property name.
                const std::string text = xml.readElementText().toStdString();
                Control &c = widgets.back().c;
                if (property == "panelResource") panel = std::stoi(text);
                // The panel widget was pushed with the previous panel number before its own
                // properties were read, so its entry has to be corrected as well as the running
                // value.
                if (property == "panelResource") c.panel = panel;
                if (property == "ctrlNumber") c.number = std::stoi(text);
                if (property == "ctrlKind") c.kind = text;
                if (property == "callback") c.callback = text;
                if (property == "checkable") c.checkable = text == "true";
            }
        } else if (xml.isEndElement() && xml.name().toString() == "widget") {
            Open o = widgets.back();
            widgets.pop_back();
            // Stored only at the closing tag, when all its properties have been seen. If two
            // numbered widgets share a name, the one closed later replaces the other.
            if (o.c.number >= 0) controls[o.name] = o.c;
        }
    }
    return controls;
}

// The kinds overlap: a combo box is both IntValue and Ring, and a checkable push button is both
// Switch and ToggleButton. A table row should name the narrowest kind that matters to it.
enum Kind { IntValue, Ring, DoubleValue, Switch, ToggleButton, NumericIndicator, Text, Led, Colour, Graph };

// Goes by the widget class where that settles the kind, and by the form's ctrlKind text for
// numeric indicators, LEDs and colours, whose class is not checked.
bool HasKind(const Control &c, Kind kind) {
    switch (kind) {
        case IntValue: return c.widgetClass == "QSpinBox" || c.widgetClass == "QComboBox";
        case Ring: return c.widgetClass == "QComboBox";
        case DoubleValue: return c.widgetClass == "QDoubleSpinBox";
        // A push button counts only when the form marks it checkable; a check box needs no such
        // mark.
        case Switch: return c.widgetClass == "QCheckBox" || (c.widgetClass == "QPushButton" && c.checkable);
        case ToggleButton: return c.widgetClass == "QPushButton" && c.checkable;
        case NumericIndicator: return c.kind == "numeric";
        // The empty kind keeps out labels and line edits that the form marks as something else,
        // such as "numeric".
        case Text: return (c.widgetClass == "QLineEdit" || c.widgetClass == "QLabel") && c.kind.empty();
        case Led: return c.kind == "led";
        case Colour: return c.kind == "color";
        case Graph: return c.widgetClass == "QCustomPlot";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return false;
}

// One table row. The trailing default lets rows that are not rings leave out the choice count.
struct Expected {
    const char *name;
    int number;
    Kind kind;
    // With nullptr the form's callback is not compared at all, so a callback that is present there
    // does not fail the row.
    const char *callback;  // nullptr: none required
    int items = 0;         // rings: how many choices
};

// Numbers are literals, so renumbering a control in the form fails here even if the header
// constant follows. Only the last row takes its number from the constant.
const Expected kMain[] = {
    {"MAIN_SAMPLE_CHANNEL", 3, IntValue, "CHAN_F"},
    {"MAIN_SAMPLE_GAIN", 4, Ring, "CHAN_F", 4},
    {"MAIN_SAMPLE_LOOP", 5, Switch, "CHAN_F"},
    {"MAIN_SAMPLE_VALUE", 6, NumericIndicator, nullptr},
    {"MAIN_TTL_OUT_0", 8, Switch, nullptr}, {"MAIN_TTL_OUT_1", 9, Switch, nullptr},
    {"MAIN_TTL_OUT_2", 10, Switch, nullptr}, {"MAIN_TTL_OUT_3", 11, Switch, nullptr},
    {"MAIN_TTL_OUT_4", 12, Switch, nullptr}, {"MAIN_TTL_OUT_5", 14, Switch, nullptr},
    {"MAIN_TTL_OUT_6", 16, Switch, nullptr}, {"MAIN_TTL_OUT_7", 17, Switch, nullptr},
    {"MAIN_MESSAGE", 13, Text, nullptr},
    {"MAIN_GRAPH_TYPE", 21, Ring, "GRAPH_REDRAW_F", 3},
    {"MAIN_FRAME_DELAY", 22, DoubleValue, "CHAN_F"},
    {"MAIN_RATE_KHZ", 23, DoubleValue, "RATE_F"},
    {"MAIN_POINTS", 24, IntValue, "CHAN_F"},
    {"MAIN_STREAM_LOOP", 25, Switch, "CHAN_F"},
    {"MAIN_DAC_VALUE", 26, DoubleValue, nullptr},
    {"MAIN_CHANNEL_ON_0", 31, Switch, "CHAN_F"}, {"MAIN_CHANNEL_ON_1", 32, Switch, "CHAN_F"},
    {"MAIN_CHANNEL_ON_2", 33, Switch, "CHAN_F"}, {"MAIN_CHANNEL_ON_3", 34, Switch, "CHAN_F"},
    {"MAIN_CHANNEL_ON_4", 35, Switch, "CHAN_F"}, {"MAIN_CHANNEL_ON_5", 36, Switch, "CHAN_F"},
    {"MAIN_CHANNEL_ON_6", 37, Switch, "CHAN_F"}, {"MAIN_CHANNEL_ON_7", 38, Switch, "CHAN_F"},
    {"MAIN_CHANNEL_GAIN_0", 39, Ring, "CHAN_F", 4}, {"MAIN_CHANNEL_GAIN_1", 40, Ring, "CHAN_F", 4},
    {"MAIN_CHANNEL_GAIN_2", 41, Ring, "CHAN_F", 4}, {"MAIN_CHANNEL_GAIN_3", 42, Ring, "CHAN_F", 4},
    {"MAIN_CHANNEL_GAIN_4", 43, Ring, "CHAN_F", 4}, {"MAIN_CHANNEL_GAIN_5", 45, Ring, "CHAN_F", 4},
    {"MAIN_CHANNEL_GAIN_6", 47, Ring, "CHAN_F", 4}, {"MAIN_CHANNEL_GAIN_7", 49, Ring, "CHAN_F", 4},
    {"MAIN_TTL_IN_7", 50, Led, nullptr}, {"MAIN_TTL_IN_6", 52, Led, nullptr},
    {"MAIN_TTL_IN_5", 56, Led, nullptr}, {"MAIN_TTL_IN_4", 64, Led, nullptr},
    {"MAIN_TTL_IN_3", 65, Led, nullptr}, {"MAIN_TTL_IN_2", 66, Led, nullptr},
    {"MAIN_TTL_IN_1", 67, Led, nullptr}, {"MAIN_TTL_IN_0", 68, Led, nullptr},
    {"MAIN_ADC_FORMAT", 51, Ring, "GRAPH1_REDRAW_F", 2},
    {"MAIN_AUTOSCALE_Y", 53, Switch, "GRAPH_F"},
    {"MAIN_Y_MIN", 54, DoubleValue, "GRAPH_F"},
    {"MAIN_Y_MAX", 55, DoubleValue, "GRAPH_F"},
    {"MAIN_ALL_CHAN_DRAW", 57, Switch, "ALL_CHAN_F"},
    {"MAIN_AUTOSCALE_X", 58, Switch, "GRAPH_F"},
    {"MAIN_X_MIN", 59, DoubleValue, "GRAPH_F"},
    {"MAIN_X_MAX", 60, DoubleValue, "GRAPH_F"},
    {"MAIN_BACKGROUND_COLOR", 61, Colour, "GRAPH_F"},
    {"MAIN_PLOT_COLOR", 62, Colour, "GRAPH1_REDRAW_F"},
    {"MAIN_GRID_COLOR", 63, Colour, "GRAPH_F"},
    {"MAIN_GRAPH", 69, Graph, nullptr},
    {"MAIN_STATUS_LED", 87, Led, nullptr},
    {"MAIN_ERROR_LED", 88, Led, nullptr},
    {"MAIN_SPECTRUM_AUX_1", 91, NumericIndicator, nullptr},
    {"MAIN_STD_DEV", 92, NumericIndicator, nullptr},
    {"MAIN_MEAN", 93, NumericIndicator, nullptr},
    {"MAIN_DC_ESTIMATE", 94, NumericIndicator, nullptr},
    {"MAIN_AC_ESTIMATE", 95, NumericIndicator, nullptr},
    {"MAIN_SNR", 96, NumericIndicator, nullptr},
    {"MAIN_SPECTRUM_AUX_2", 97, NumericIndicator, nullptr},
    {"MAIN_CHAN_DRAW_7", 98, ToggleButton, "CHANDRAW_F"}, {"MAIN_CHAN_DRAW_6", 99, ToggleButton, "CHANDRAW_F"},
    {"MAIN_CHAN_DRAW_5", 100, ToggleButton, "CHANDRAW_F"}, {"MAIN_CHAN_DRAW_4", 101, ToggleButton, "CHANDRAW_F"},
    {"MAIN_CHAN_DRAW_3", 102, ToggleButton, "CHANDRAW_F"}, {"MAIN_CHAN_DRAW_2", 103, ToggleButton, "CHANDRAW_F"},
    {"MAIN_CHAN_DRAW_1", 104, ToggleButton, "CHANDRAW_F"}, {"MAIN_CHAN_DRAW_0", 105, ToggleButton, "CHANDRAW_F"},
    {"MAIN_GLITCH_COUNT", 106, NumericIndicator, nullptr},
    {"MAIN_RATE_TEXT", 107, Text, nullptr},
    {"MAIN_STATUS_TEXT", MAIN_STATUS_TEXT, Text, nullptr},
};

// Every control here shares one callback, and the three rings also have their choices counted.
const Expected kSync[] = {
    {"SYNC_AD_CHANNEL", 3, Ring, "UPDATE_S_F", 8},
    {"SYNC_MODE", 4, Ring, "UPDATE_S_F", 4},
    {"SYNC_AD_GAIN", 5, Ring, "UPDATE_S_F", 4},
    {"SYNC_TTL_MASK", 6, IntValue, "UPDATE_S_F"},
    {"SYNC_AD_SUBMODE_2", 7, IntValue, "UPDATE_S_F"},
    {"SYNC_AD_SUBMODE_1", 8, IntValue, "UPDATE_S_F"},
    {"SYNC_AD_MODE", 9, IntValue, "UPDATE_S_F"},
    {"SYNC_TTL_MODE", 10, IntValue, "UPDATE_S_F"},
    {"SYNC_AD_POROG", 14, DoubleValue, "UPDATE_S_F"},
};

// Goes from the table to the form, so a control that is in the form but not in the table passes
// unnoticed; add a row with each new control.
void CheckPanel(const std::map<std::string, Control> &controls, int panel, const Expected *begin,
                const Expected *end) {
    for (const Expected *e = begin; e != end; ++e) {
        auto it = controls.find(e->name);
        // Must be fatal, because the iterator is dereferenced next. It leaves only this function,
        // so a missing name skips the remaining rows of its panel while the other panel is still
        // checked.
        ASSERT_NE(it, controls.end()) << e->name;
        const Control &c = it->second;
        EXPECT_EQ(c.panel, panel) << e->name;
        EXPECT_EQ(c.number, e->number) << e->name;
        EXPECT_TRUE(HasKind(c, e->kind)) << e->name << " is a " << c.widgetClass << " " << c.kind;
        if (e->callback != nullptr) {
            EXPECT_EQ(c.callback, e->callback) << e->name;
        }
        // 0 means the row makes no claim about choices, so a ring listed without a count is
        // checked for its kind only.
        if (e->items != 0) {
            EXPECT_EQ(c.items, e->items) << e->name;
        }
    }
}

TEST(PanelFileTest, EveryControlHasItsNameNumberKindAndCallback) {
    const auto controls = ReadPanelFile();
    ASSERT_FALSE(controls.empty());
    CheckPanel(controls, MAIN_PANEL, std::begin(kMain), std::end(kMain));
    CheckPanel(controls, SYNC_PANEL, std::begin(kSync), std::end(kSync));
}

TEST(PanelFileTest, EveryCommandCallbackIsAttached) {
    const auto controls = ReadPanelFile();
    std::map<std::string, int> uses;
    std::map<std::string, std::string> kindOf;
    for (const auto &[name, c] : controls) {
        // Controls without a callback are counted under the empty name, which no check reads.
        ++uses[c.callback];
        // When several controls share a callback the last name in map order wins, so the kind is
        // meaningful only for callbacks used once, as TIMER_F is required to be.
        if (!c.callback.empty()) kindOf[c.callback] = c.kind;
    }
    // The count runs over both panels together, so a callback attached once on each would give 2
    // and fail. One that is attached nowhere is created by the lookup as 0 and fails too.
    for (const char *callback : {"Done", "TIMER_F", "SOFT_F", "ADCHAN_F", "SOFTDEBUG_F", "STOP_S_F", "SAVE_F",
                                 "SAVE_FILE_F", "LOAD_FILE_F", "GET_TTL_F", "PUT_TTL_F", "DAC_F", "SYNCHRO_F",
                                 "RECONECT_F", "TEST_LINK_F", "TEST_RUN_F", "TEST_STOP_F", "DONE_S_F"})
        EXPECT_EQ(uses[callback], 1) << callback;
    EXPECT_EQ(kindOf["TIMER_F"], "timer");
    // One for each of the eight MAIN_CHAN_DRAW rows in kMain.
    EXPECT_EQ(uses["CHANDRAW_F"], 8);
}

TEST(PanelFileTest, BothPanelsLoadWithTheProgramsCallbacks) {
    testsupport::PrepareProgram();
    const std::string path = testsupport::PanelFilePath();
    const int main = LoadPanel(0, path.c_str(), MAIN_PANEL);
    const int sync = LoadPanel(0, path.c_str(), SYNC_PANEL);
    EXPECT_GT(main, 0);
    EXPECT_GT(sync, 0);
    // Kinds as the toolkit sees them.
    EXPECT_EQ(SetCtrlVal(main, MAIN_POINTS, 1234), 0);
    // Each value has the type its control holds: an int for the point count, a double for the
    // rate, a string for the message.
    EXPECT_EQ(SetCtrlVal(main, MAIN_RATE_KHZ, 100.0), 0);
    EXPECT_EQ(SetCtrlVal(main, MAIN_MESSAGE, "текст"), 0);
    EXPECT_EQ(SetCtrlVal(main, MAIN_SAMPLE_VALUE, 1.25), 0);
    EXPECT_EQ(SetCtrlAttribute(main, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, kColorGreen), 0);
    EXPECT_EQ(SetCtrlVal(sync, SYNC_MODE, 3), 0);
    EXPECT_EQ(SetCtrlVal(sync, SYNC_AD_POROG, 0.25), 0);
    DiscardPanel(main);
    DiscardPanel(sync);
}

}  // namespace
