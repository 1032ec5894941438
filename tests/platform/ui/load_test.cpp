// Loading panels from the panel file: good files, broken ones, and what a load makes.
#include <fstream>
#include <sstream>
#include <string>

#include <QApplication>
#include <QDir>
#include <QSpinBox>
#include <QTemporaryDir>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// Copies the whole stream buffer in one go, so line breaks and bytes come through as they are. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const char *path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file,
// so a LoadPanel right after the call reads the full text. A file already there is overwritten.
void WriteAll(const std::string &path, const std::string &text) {
    std::ofstream(path) << text;
}

// A form of one panel (resource 5) around the given controls.
std::string Form(const std::string &controls) {
    // The controls go in as raw XML inside the widget "P", right after its resource number, so a
    // case can pass widgets, layouts or even a further property of the panel itself.
    return R"(<?xml version="1.0" encoding="UTF-8"?><ui version="4.0"><class>F</class>)"
           R"(<widget class="QWidget" name="F"><widget class="QWidget" name="P">)"
           R"(<property name="panelResource" stdset="0"><number>5</number></property>)" +
           controls + "</widget></widget></ui>";
}

// The number is passed with its XML element, as in "<number>1</number>", so that a case can give
// the wrong kind, such as "<string>x</string>". The extra text lands inside the same widget, after
// ctrlNumber.
std::string Control(const std::string &cls, const std::string &name, const std::string &number,
                    const std::string &extra = "") {
    return "<widget class=\"" + cls + "\" name=\"" + name +
           "\"><property name=\"ctrlNumber\" stdset=\"0\">" + number + "</property>" + extra +
           "</widget>";
}

// The value brings its own type element here too. In Qt's form format stdset="0" marks a dynamic
// property, one that the widget class need not declare.
std::string Property(const std::string &name, const std::string &value) {
    return "<property name=\"" + name + "\" stdset=\"0\">" + value + "</property>";
}

// Hidden windows count as well, since visibility is not looked at: a panel that is loaded but not
// displayed is still found.
int CountWindowsTitled(const QString &title) {
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title) ++n;
    return n;
}

using LoadTest = UiTest;

// Loads one resource twice and checks that the two panels share neither handle, nor window, nor
// control values.
TEST_F(LoadTest, EveryLoadMakesAFreshPanelInItsOwnWindow) {
    // Counted before the loads, so that only the difference matters and a window with this title
    // left from elsewhere does no harm.
    const int windows = CountWindowsTitled("Второй");
    const int first = LoadPanel(0, PanelFile(), kSecondPanel);
    const int second = LoadPanel(0, PanelFile(), kSecondPanel);
    // Handles only need to grow here: the fixture's panel came first, then these two in the order
    // of their loads.
    ASSERT_GT(first, panel_);
    ASSERT_GT(second, first);
    EXPECT_EQ(CountWindowsTitled("Второй"), windows + 2);

    // The window takes the panel's size from the form.
    QWidget *window = qarn::ui::testing::Widget(first, S_VALUE)->window();
    EXPECT_EQ(window->size(), QSize(200, 100));

    // Writing 7 through the first handle must leave the same control of the second panel at 0.
    ASSERT_EQ(SetCtrlVal(first, S_VALUE, 7), 0);
    int value = -1;
    ASSERT_EQ(GetCtrlVal(second, S_VALUE, &value), 0);
    EXPECT_EQ(value, 0);

    // Both panels of the file have a control 1; each handle reaches its own.
    ASSERT_EQ(GetCtrlVal(panel_, T_INT, &value), 0);
    EXPECT_EQ(value, 5);
    // Both were loaded with parent 0, not under panel_, so the test discards them itself.
    DiscardPanel(first);
    DiscardPanel(second);
}

// Loads a copy of the panel file by its bare name, changes one value in it on disk and loads it
// again. The first panel must keep 5 and the second must show 42, which rules out both a cached
// form and a link from a loaded panel back to its file.
TEST_F(LoadTest, TheFileIsReadAgainAtEveryLoadFromTheCurrentDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string original = ReadAll(PanelFile());
    const std::string path = dir.filePath("test.uir").toStdString();
    WriteAll(path, original);
    const QString home = QDir::currentPath();
    ASSERT_EQ(SetDir(dir.path().toLocal8Bit().constData()), 0);

    const int before = LoadPanel(0, "test.uir", kTestPanel);
    std::string changed = original;
    const std::string value = "<property name=\"value\"><number>5</number></property>";
    // Only the first match is replaced. The panel file must contain this exact text: if it did
    // not, find would give npos and replace would throw std::out_of_range.
    changed.replace(changed.find(value), value.size(),
                    "<property name=\"value\"><number>42</number></property>");
    WriteAll(path, changed);
    const int after = LoadPanel(0, "test.uir", kTestPanel);
    // The old directory comes back before the ASSERT lines below, because a failed ASSERT leaves
    // the test at once and the process would stay in a temporary directory that is then deleted.
    SetDir(home.toLocal8Bit().constData());

    ASSERT_GT(before, 0);
    ASSERT_GT(after, 0);
    int v = 0;
    GetCtrlVal(before, T_INT, &v);
    EXPECT_EQ(v, 5);
    GetCtrlVal(after, T_INT, &v);
    EXPECT_EQ(v, 42);
    DiscardPanel(before);
    DiscardPanel(after);
}

// One form that must not load, with the resource asked for and the exact error expected. Form
// gives its panel the number 5, so a case that asks for another number tests the lookup and not
// the contents.
struct BrokenCase {
    // Serves as failure text and, with its spaces replaced, as the test's name.
    const char *what;
    std::string text;  // empty: no file at all
    int resource;
    int error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenCase &c, std::ostream *os) {
    *os << c.what;
}

// WithParamInterface adds only GetParam. UiTest is already a test fixture, and TestWithParam would
// bring in the Test base a second time.
class BrokenFileTest : public UiTest, public ::testing::WithParamInterface<BrokenCase> {};

// Runs once for each case below and checks three things: the error code, the number of top-level
// widgets and the next handle.
TEST_P(BrokenFileTest, RefusedWithoutAHandleOrAWindow) {
    const BrokenCase &c = GetParam();
    QTemporaryDir dir;
    const std::string path = dir.filePath("broken.uir").toStdString();
    // With an empty text nothing is written, so the path names a file that does not exist.
    if (!c.text.empty()) WriteAll(path, c.text);
    // Counts every top-level widget instead of matching a title, as the forms built here have none
    // to look for.
    const int windows = static_cast<int>(QApplication::topLevelWidgets().size());

    EXPECT_EQ(LoadPanel(0, path.c_str(), c.resource), c.error) << c.what;
    EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windows);
    // No handle was used up by the failed load.
    const int next = LoadPanel(0, PanelFile(), kSecondPanel);
    // Handles are given out one after another, and panel_ holds the last one given before the
    // failed load. Had the failure taken a number, this would be panel_ + 2.
    EXPECT_EQ(next, panel_ + 1);
    DiscardPanel(next);
}

// A plain spin box with number 1 and nothing wrong in it, so that a case built on it fails only
// for what the case adds around it.
const std::string kSpin = Control("QSpinBox", "A", "<number>1</number>");

// Each form differs from a loadable one in one respect. The duplicate shows that numbers must be
// unique across control classes, not just within one. The close control names 9 where only control
// 1 exists. "F5;Blah+" starts with a good key, so one bad entry is enough to refuse the whole
// list. The unknown layout comes both directly in the panel and nested in a good one, so the check
// has to reach the inner levels too.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFileTest,
    ::testing::Values(
        BrokenCase{"missing file", "", 5, UIE_FILE_NOT_FOUND},
        BrokenCase{"not a form", "just some text", 5, UIE_BAD_PANEL_FILE},
        BrokenCase{"no such resource", Form(kSpin), 6, UIE_NO_SUCH_RESOURCE},
        BrokenCase{"duplicate number",
                   Form(kSpin + Control("QCheckBox", "B", "<number>1</number>")), 5,
                   UIE_BAD_PANEL_FILE},
        BrokenCase{"unknown callback",
                   Form(Control("QSpinBox", "A", "<number>1</number>",
                                Property("callback", "<string>NOBODY_F</string>"))),
                   5, UIE_UNKNOWN_CALLBACK},
        BrokenCase{"number that is no number", Form(Control("QSpinBox", "A", "<string>x</string>")),
                   5, UIE_BAD_PANEL_FILE},
        BrokenCase{"widget that is no control", Form(Control("QSlider", "A", "<number>1</number>")),
                   5, UIE_BAD_PANEL_FILE},
        BrokenCase{"unknown ctrlKind",
                   Form(Control("QLabel", "A", "<number>1</number>",
                                Property("ctrlKind", "<string>dial</string>"))),
                   5, UIE_BAD_PANEL_FILE},
        BrokenCase{"LED that is no label",
                   Form(Control("QSpinBox", "A", "<number>1</number>",
                                Property("ctrlKind", "<string>led</string>"))),
                   5, UIE_BAD_PANEL_FILE},
        BrokenCase{"colour that is no colour",
                   Form(Control("QLabel", "A", "<number>1</number>",
                                Property("ctrlKind", "<string>led</string>") +
                                    Property("color", "<string>#12345</string>"))),
                   5, UIE_BAD_PANEL_FILE},
        BrokenCase{"precision out of range",
                   Form(Control("QLabel", "A", "<number>1</number>",
                                Property("ctrlKind", "<string>numeric</string>") +
                                    Property("precision", "<number>40</number>"))),
                   5, UIE_BAD_PANEL_FILE},
        BrokenCase{"close control that is no control",
                   Form(Property("closeControl", "<number>9</number>") + kSpin), 5,
                   UIE_BAD_PANEL_FILE},
        BrokenCase{
            "layout of an unknown class",
            Form("<layout class=\"QFooLayout\" name=\"L\"><item>" + kSpin + "</item></layout>"), 5,
            UIE_BAD_PANEL_FILE},
        BrokenCase{"inner layout of an unknown class",
                   Form("<layout class=\"QVBoxLayout\" name=\"L\"><item>"
                        "<layout class=\"QFooLayout\" name=\"M\"><item>" +
                        kSpin + "</item></layout></item></layout>"),
                   5, UIE_BAD_PANEL_FILE},
        BrokenCase{"widget of an unknown class",
                   Form("<widget class=\"QFooWidget\" name=\"W\">" + kSpin + "</widget>"), 5,
                   UIE_BAD_PANEL_FILE},
        BrokenCase{"keys that name no key",
                   Form(Control("QPushButton", "A", "<number>1</number>",
                                Property("keys", "<string>F5;Blah+</string>"))),
                   5, UIE_BAD_PANEL_FILE},
        BrokenCase{"keys of a control that is no button",
                   Form(Control("QSpinBox", "A", "<number>1</number>",
                                Property("keys", "<string>F5</string>"))),
                   5, UIE_BAD_PANEL_FILE},
        BrokenCase{"timer without a time",
                   Form(Control("QWidget", "A", "<number>1</number>",
                                Property("ctrlKind", "<string>timer</string>") +
                                    Property("interval", "<double>0</double>"))),
                   5, UIE_BAD_PANEL_FILE}),
    [](const ::testing::TestParamInfo<BrokenCase> &param) {
        // Turns "missing file" into "missing_file". GoogleTest accepts only letters, digits and
        // underscores in such a name, and no two alike, so keep punctuation out of the labels and
        // make every new one unique.
        std::string name = param.param.what;
        for (char &ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// Callback names are looked up during the load: the same unchanged file is refused first and
// accepted once the name is registered.
TEST_F(LoadTest, ACallbackRegisteredLaterLetsTheSameFileLoad) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("late.uir").toStdString();
    WriteAll(path, Form(Control("QSpinBox", "A", "<number>1</number>",
                                Property("callback", "<string>LATE_F</string>"))));
    ASSERT_EQ(LoadPanel(0, path.c_str(), 5), UIE_UNKNOWN_CALLBACK);
    RegisterCallback("LATE_F", [](int, int, int, void *, int, int) { return 0; });
    const int panel = LoadPanel(0, path.c_str(), 5);
    EXPECT_GT(panel, 0);
    // The panel goes before its callback is replaced by null, so no live panel is left that names
    // it.
    DiscardPanel(panel);
    RegisterCallback("LATE_F", nullptr);
}

// Loads a panel under panel_ and discards only the parent. Both handles must then be refused, and
// a second discard of the same handle must give an error too.
TEST_F(LoadTest, ADiscardedPanelIsGoneWithItsChildren) {
    const int child = LoadPanel(panel_, PanelFile(), kSecondPanel);
    ASSERT_GT(child, 0);
    // A parent handle that names no panel fails the load; it is not treated like 0, which means no
    // parent.
    EXPECT_EQ(LoadPanel(9999, PanelFile(), kSecondPanel), UIE_BAD_PANEL);

    ASSERT_EQ(DiscardPanel(panel_), 0);
    int value = 0;
    EXPECT_EQ(GetCtrlVal(panel_, T_INT, &value), UIE_BAD_PANEL);
    EXPECT_EQ(GetCtrlVal(child, S_VALUE, &value), UIE_BAD_PANEL);
    EXPECT_EQ(DiscardPanel(panel_), UIE_BAD_PANEL);
    EXPECT_EQ(DisplayPanel(panel_), UIE_BAD_PANEL);
    // The handle is dead by now, so it is cleared and the fixture is not left holding it.
    panel_ = 0;
}

}  // namespace
}  // namespace uitest
