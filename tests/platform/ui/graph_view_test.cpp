// A graph worked as a person works it: wheel, drags, rubber band and double-click; the
// two cursors and the read-out; pictures of it in files.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <QTest>

#include <qcustomplot.h>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using namespace qarn::ui::testing;

// Sends simulated wheel, mouse and key input to a displayed graph and checks its ranges, cursors,
// texts and saved pictures. SetUp plots y = x over 0 to 100, so both axes start at 0 to 100 and
// the positions given to the input helpers read as data values. Two things are kept apart: the
// scaling set by the program and the view a user lays over it. Input changes the view and a
// double-click drops it; several tests check which program calls keep it and which end it.
class GraphViewTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(DisplayPanel(panel_), 0);
        // The tests search the read-out for these names, and setting the same name again later
        // must count as no change.
        SetCtrlAttribute(panel_, T_GRAPH, ATTR_XNAME, "Отсчеты");
        SetCtrlAttribute(panel_, T_GRAPH, ATTR_YNAME, "Коды АЦП");
        Line(1.0);
    }
    QCustomPlot *plot() { return WidgetOf<QCustomPlot>(panel_, T_GRAPH); }
    // y = slope * x at x = 0 … 100, as the only plot.
    void Line(double slope) {
        // Deleting first and plotting again imitates a program that redraws on each pass, which
        // the zoom and the cursors have to survive.
        DeleteGraphPlot(panel_, T_GRAPH, VAL_ALL_PLOTS, VAL_DELAYED_DRAW);
        std::vector<double> y(101);
        for (int i = 0; i <= 100; ++i) y[i] = slope * i;
        ASSERT_GT(PlotWaveform(panel_, T_GRAPH, y.data(), 101, VAL_DOUBLE, 1, 0, 0, 1,
                               VAL_THIN_LINE, 0, 0, 1, 0xFFFF00),
                  0);
        // Brings the drawn ranges up to date before a test reads them or points at a position.
        ReplotNow(panel_, T_GRAPH);
    }
    Readout ReadoutOf() { return GraphReadout(panel_, T_GRAPH); }
    AxisInfo X() { return Axis(panel_, T_GRAPH, VAL_XAXIS); }
    AxisInfo Y() { return Axis(panel_, T_GRAPH, VAL_LEFT_YAXIS); }
};

TEST_F(GraphViewTest, TheWheelZoomsAboutThePointerAndARedrawKeepsTheZoom) {
    ASSERT_EQ(Wheel(panel_, T_GRAPH, 40, 40, 2), 0);
    // Each notch multiplies the span by 0.85, so two leave 72.25 of 100.
    EXPECT_NEAR(X().max - X().min, 100 * 0.85 * 0.85, 1e-6);
    EXPECT_NEAR(Y().max - Y().min, 100 * 0.85 * 0.85, 1e-6);
    // 40 stood at 0.4 of the original range and must still stand there. The tolerance allows for
    // the pointer landing on a whole pixel.
    EXPECT_NEAR((40 - X().min) / (X().max - X().min), 0.4, 0.01)
        << "the point stays under the pointer";
    EXPECT_TRUE(X().autoscale) << "the program's scaling is untouched";

    // Every pass redraws and the program sets the same scaling again: the view stays.
    const AxisInfo zoomed = X();
    Line(1.0);
    SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_AUTOSCALE, 0, 0);
    EXPECT_DOUBLE_EQ(X().min, zoomed.min);
    EXPECT_DOUBLE_EQ(X().max, zoomed.max);

    ASSERT_EQ(DoubleClickGraph(panel_, T_GRAPH, 50, 50), 0);
    EXPECT_DOUBLE_EQ(X().min, 0);
    EXPECT_DOUBLE_EQ(X().max, 100);
    EXPECT_DOUBLE_EQ(Y().max, 100);
}

TEST_F(GraphViewTest, OverAnAxisOnlyThatAxisZoomsOrPans) {
    // One notch back divides by 0.85, giving a span of about 117.6 on X alone.
    ASSERT_EQ(Wheel(panel_, T_GRAPH, 50, 0, -1, Place::XAxis), 0);
    EXPECT_NEAR(X().max - X().min, 100 / 0.85, 1e-6) << "a notch back zooms out";
    EXPECT_DOUBLE_EQ(Y().max - Y().min, 100);

    // The axis follows the pointer: moving 20 to where 50 was shifts the range down by 30, to -30
    // to 70.
    ASSERT_EQ(Drag(panel_, T_GRAPH, 0, 20, 0, 50, false, Place::YAxis), 0);
    EXPECT_NEAR(Y().min, -30, 0.5);
    EXPECT_NEAR(Y().max, 70, 0.5);
    EXPECT_NEAR(X().max - X().min, 100 / 0.85, 1e-6);
}

TEST_F(GraphViewTest, ADragPansAndARubberBandZoomsToItsRectangle) {
    // The content moves 20 left and 10 down with the pointer, so the ranges move the other way: X
    // to 20 to 120, Y to start at 10.
    ASSERT_EQ(Drag(panel_, T_GRAPH, 60, 60, 40, 50, false), 0);
    EXPECT_NEAR(X().min, 20, 0.5);
    EXPECT_NEAR(X().max, 120, 0.5);
    EXPECT_NEAR(Y().min, 10, 0.5);

    // Back to 0 to 100 first, so that the corners of the rubber band are given in the original
    // range.
    ASSERT_EQ(DoubleClickGraph(panel_, T_GRAPH, 50, 50), 0);
    // The last argument asks for a rubber band instead of a pan. Its corners (20, 70) and (30, 40)
    // become the new ranges whichever is the upper one.
    ASSERT_EQ(Drag(panel_, T_GRAPH, 20, 70, 30, 40, true), 0);
    EXPECT_NEAR(X().min, 20, 0.5);
    EXPECT_NEAR(X().max, 30, 0.5);
    EXPECT_NEAR(Y().min, 40, 0.5);
    EXPECT_NEAR(Y().max, 70, 0.5);
    EXPECT_TRUE(ReadoutOf().cursor[0].shown == false) << "a drag puts no cursor";
}

TEST_F(GraphViewTest, NewScalingOrNewUnitsFromTheProgramEndTheZoom) {
    ASSERT_EQ(SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_MANUAL, 10, 90), 0);
    Wheel(panel_, T_GRAPH, 50, 50, 3);
    int mode = -1;
    double low = 0, high = 0;
    // Reports the mode the program set, but the range now on screen: 80 * 0.85³, about 49.1, not
    // 80.
    ASSERT_EQ(GetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, &mode, &low, &high), 0);
    EXPECT_EQ(mode, VAL_MANUAL);
    EXPECT_NEAR(high - low, 80 * 0.85 * 0.85 * 0.85, 1e-6) << "the range shown, zoom included";

    SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_MANUAL, 10, 90);
    EXPECT_NEAR(X().max - X().min, 80 * 0.85 * 0.85 * 0.85, 1e-6) << "the same scaling again";
    // Only a range that differs from the one set before ends the zoom.
    SetAxisScalingMode(panel_, T_GRAPH, VAL_XAXIS, VAL_MANUAL, 0, 50);
    EXPECT_DOUBLE_EQ(X().min, 0);
    EXPECT_DOUBLE_EQ(X().max, 50);

    Wheel(panel_, T_GRAPH, 25, 50, 1);
    const double zoomedY = Y().max - Y().min;
    // A single notch from 100 gives 85, so this bound holds whether or not Y still carried the
    // earlier three notches.
    EXPECT_LT(zoomedY, 90);
    SetCtrlAttribute(panel_, T_GRAPH, ATTR_YNAME, "Коды АЦП");
    EXPECT_DOUBLE_EQ(Y().max - Y().min, zoomedY) << "the same name keeps the zoom";
    SetCtrlAttribute(panel_, T_GRAPH, ATTR_YNAME, "Вольты");
    EXPECT_DOUBLE_EQ(Y().max - Y().min, 100) << "another unit starts over";
    EXPECT_NEAR(X().max - X().min, 50 * 0.85, 1e-6) << "the other axis keeps its zoom";

    // The reset goes to the program's 0 to 50, not to the 0 to 100 that the data spans.
    ASSERT_EQ(DoubleClickGraph(panel_, T_GRAPH, 25, 50), 0);
    EXPECT_DOUBLE_EQ(X().min, 0) << "back to the manual range";
    EXPECT_DOUBLE_EQ(X().max, 50);
}

TEST_F(GraphViewTest, KeysZoomPanAndResetTheFocusedGraph) {
    plot()->setFocus();
    QTest::keyClick(plot(), Qt::Key_Plus);
    ReplotNow(panel_, T_GRAPH);
    // One press of Plus zooms like one wheel notch.
    EXPECT_NEAR(X().max - X().min, 85, 1e-6);
    const double before = X().min;
    QTest::keyClick(plot(), Qt::Key_Right);
    ReplotNow(panel_, T_GRAPH);
    // The step is taken from the zoomed span: a tenth of 85 is 8.5.
    EXPECT_NEAR(X().min - before, 8.5, 0.1) << "a tenth of the range";
    QTest::keyClick(plot(), Qt::Key_Home);
    ReplotNow(panel_, T_GRAPH);
    EXPECT_DOUBLE_EQ(X().max - X().min, 100);
}

TEST_F(GraphViewTest, CursorsSitOnTheNearestTraceAndMeasureTheirDifference) {
    std::vector<double> low(101, -50.0);
    const int second = PlotWaveform(panel_, T_GRAPH, low.data(), 101, VAL_DOUBLE, 1, 0, 0, 1,
                                    VAL_THIN_LINE, 0, 0, 1, 0xFF0000);
    ASSERT_GT(second, 0);
    ReplotNow(panel_, T_GRAPH);

    // The cursor takes its y from the sample at x = 20 and not from the click at 24.
    ASSERT_EQ(ClickGraph(panel_, T_GRAPH, 20.3, 24), 0);      // near the line y = x
    // The 2 selects the second cursor, cursor[1] in the read-out.
    ASSERT_EQ(ClickGraph(panel_, T_GRAPH, 69.8, -40, 2), 0);  // near the flat trace
    Readout r = ReadoutOf();
    ASSERT_TRUE(r.cursor[0].shown);
    ASSERT_TRUE(r.cursor[1].shown);
    EXPECT_DOUBLE_EQ(r.cursor[0].x, 20) << "on the nearest sample";
    EXPECT_DOUBLE_EQ(r.cursor[0].y, 20);
    EXPECT_DOUBLE_EQ(r.cursor[1].x, 70);
    EXPECT_DOUBLE_EQ(r.cursor[1].y, -50);
    EXPECT_NE(r.text.find("К1: Отсчеты 20 · Коды АЦП 20"), std::string::npos) << r.text;
    // 70 - 20 = 50, -50 - 20 = -70 and 1 / 50 = 0.02. The text uses the typographic minus sign, so
    // a search with a plain hyphen would not match.
    EXPECT_NE(r.text.find("Δx 50 · Δy −70 · 1/Δx 0.02"), std::string::npos) << r.text;

    // A time axis at 10 kHz: 50 samples are 5 ms, which make 200 Hz.
    SetCtrlAttribute(panel_, T_GRAPH, ATTR_TIME_AXIS_KHZ, 10.0);
    ReplotNow(panel_, T_GRAPH);
    r = ReadoutOf();
    EXPECT_NE(r.text.find("Δt 5 мс · 1/Δt 0.2 кГц"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("Отсчеты 20 (2 мс)"), std::string::npos) << r.text;
    EXPECT_TRUE(plot()->xAxis2->visible());
    // The second X axis shows time: samples divided by kHz give milliseconds.
    EXPECT_DOUBLE_EQ(plot()->xAxis2->range().upper, plot()->xAxis->range().upper / 10.0);

    // New data: the cursors stay at their samples and read the new values.
    DeleteGraphPlot(panel_, T_GRAPH, second, VAL_DELAYED_DRAW);
    Line(2.0);
    low.assign(101, -10.0);
    PlotWaveform(panel_, T_GRAPH, low.data(), 101, VAL_DOUBLE, 1, 0, 0, 1, VAL_THIN_LINE, 0, 0, 1,
                 0);
    ReplotNow(panel_, T_GRAPH);
    r = ReadoutOf();
    EXPECT_DOUBLE_EQ(r.cursor[0].y, 40);
    // The flat trace was plotted anew and so has a new handle, yet the second cursor still reads
    // it: -10, not the 140 of the steeper line at x = 70.
    EXPECT_DOUBLE_EQ(r.cursor[1].y, -10);

    ASSERT_EQ(DoubleClickGraph(panel_, T_GRAPH, 90, 90), 0);
    EXPECT_DOUBLE_EQ(ReadoutOf().cursor[0].x, 20) << "a double-click moves no cursor";

    SetCtrlAttribute(panel_, T_GRAPH, ATTR_XNAME, "Частота, кГц");
    r = ReadoutOf();
    EXPECT_FALSE(r.cursor[0].shown) << "other units: the cursors meant other things";
    EXPECT_FALSE(r.cursor[1].shown);
}

TEST_F(GraphViewTest, TheReadoutFollowsThePointerAndTheGraphDescribesItself) {
    // The pointer is held off the line, which is at 30 here; the read-out must give the pointer's
    // own 10.
    ASSERT_EQ(Hover(panel_, T_GRAPH, 30, 10), 0);
    Readout r = ReadoutOf();
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(r.text.rfind("Отсчеты 30", 0), 0u) << r.text;
    EXPECT_NE(r.text.find("· Коды АЦП 10"), std::string::npos) << r.text;
    EXPECT_NE(r.description.find("Кривых: 1, точек: 101."), std::string::npos) << r.description;
    EXPECT_NE(r.description.find("Ось X «Отсчеты»: от 0 до 100."), std::string::npos)
        << r.description;
    ASSERT_EQ(LeaveGraph(panel_, T_GRAPH), 0);
    EXPECT_TRUE(ReadoutOf().text.empty());

    Wheel(panel_, T_GRAPH, 50, 50, 1);
    EXPECT_NE(ReadoutOf().description.find("масштаб изменён вручную"), std::string::npos);
}

// Returns up to the given number of leading bytes. A shorter file gives a shorter string and one
// that cannot be opened gives an empty one, because the string is cut to the count really read.
// Binary mode keeps the signature bytes unchanged.
std::string Head(const std::string &path, std::size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string text(bytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(bytes));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

TEST_F(GraphViewTest, PicturesOfTheGraphAreWrittenInEachFormat) {
    QTemporaryDir dir;
    const struct {
        int format;
        const char *name;
        std::string magic;
    } cases[] = {
        {VAL_PNG, "g.png", "\x89PNG"}, {VAL_SVG, "g.svg", "<?xml"}, {VAL_PDF, "g.pdf", "%PDF"}};
    // Puts a cursor on the graph, so the pictures are saved with one present.
    ClickGraph(panel_, T_GRAPH, 20, 20);
    for (const auto &c : cases) {
        const std::string path = dir.filePath(c.name).toStdString();
        ASSERT_EQ(SaveGraphImage(panel_, T_GRAPH, path.c_str(), c.format), 0) << c.name;
        EXPECT_EQ(Head(path, c.magic.size()), c.magic) << c.name;
    }
    QImage picture(dir.filePath("g.png"));
    EXPECT_EQ(picture.size(), plot()->size());
    const std::string svg = Head(dir.filePath("g.svg").toStdString(), 1 << 20);
    EXPECT_NE(svg.find("<svg"), std::string::npos);

    // The directory in this path does not exist, so writing must fail.
    const std::string nowhere = dir.filePath("missing/g.png").toStdString();
    EXPECT_EQ(SaveGraphImage(panel_, T_GRAPH, nowhere.c_str(), VAL_PNG), UIE_FILE_NOT_FOUND);
    // The path is still unwritable, yet the bad format is what gets reported; the same holds for
    // the wrong control below.
    EXPECT_EQ(SaveGraphImage(panel_, T_GRAPH, nowhere.c_str(), 7), UIE_BAD_VALUE_KIND);
    EXPECT_EQ(SaveGraphImage(panel_, T_INT, nowhere.c_str(), VAL_PNG), UIE_BAD_VALUE_KIND);
}

}  // namespace
}  // namespace uitest
