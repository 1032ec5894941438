// The test hooks that work a graph with the mouse: real events, sent to the plot widget.
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/ui/graph_cursors.h"
#include "platform/ui/graph_state.h"
#include "platform/ui/panel_table.h"
#include "platform/ui/ui_testing.h"

namespace qarn::ui {
namespace {

// Beside the plot area, on an axis.
constexpr double kOnAxis = 6.0;

// Besides finding the graph, this lays it out and draws it. The hooks below rely on that: Pixel
// reads the axis rectangle and scales, which could otherwise be from an earlier size.
int GraphOf(int panel, int control, Graph **graph) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    if (c->kind != Kind::Graph || !c->graph || !c->graph->plot) return UIE_BAD_VALUE_KIND;
    *graph = c->graph.get();
    // The axes' pixels are those of the widget's size now.
    (*graph)->plot->setViewport((*graph)->plot->rect());
    (*graph)->plot->replot(QCustomPlot::rpImmediateRefresh);
    return UIE_NO_ERROR;
}

// Turns plot coordinates into a widget position. For a place on an axis one coordinate is replaced
// and its argument has no effect: with the area's bottom at 200, XAxis gives a y of 206, and with
// its left at 50, YAxis gives an x of 44.
QPointF Pixel(const Graph &graph, double x, double y, testing::Place where) {
    const QRect area = graph.plot->axisRect()->rect();
    QPointF pixel(graph.plot->xAxis->coordToPixel(x), graph.plot->yAxis->coordToPixel(y));
    if (where == testing::Place::XAxis) pixel.setY(area.bottom() + kOnAxis);
    if (where == testing::Place::YAxis) pixel.setX(area.left() - kOnAxis);
    return pixel;
}

// `button` is the one that changed and `held` those down after the event. A press therefore names
// its button in both, a move only in `held`, and a release only in `button`.
void Mouse(Graph &graph, QEvent::Type type, QPointF at, Qt::MouseButton button,
           Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, at, graph.plot->mapToGlobal(at), button, held, modifiers);
    // sendEvent delivers before it returns, so the event can live on the stack and its effects are
    // in place for the next one.
    QCoreApplication::sendEvent(graph.plot, &event);
}

// Ends each hook that sends events with a finished redraw, so the caller need not run the event
// loop to see the result.
int Drawn(Graph &graph) {
    graph.plot->replot(QCustomPlot::rpImmediateRefresh);
    return UIE_NO_ERROR;
}

}  // namespace

}  // namespace qarn::ui

using namespace qarn::ui;

namespace qarn::ui::testing {

int Wheel(int panel, int control, double x, double y, int notches, Place where) {
    Graph *graph = nullptr;
    if (int rc = GraphOf(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    const QPointF at = Pixel(*graph, x, y, where);
    // Qt counts a wheel's turn in eighths of a degree, 120 to a usual notch: 2 notches send 240
    // and -1 sends -120. The pixel delta stays null, as for a plain wheel.
    QWheelEvent event(at, graph->plot->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(graph->plot, &event);
    return Drawn(*graph);
}

// Presses at the first point, moves to the second and lets go there, with the right button for a
// band and the left one otherwise.
int Drag(int panel, int control, double x0, double y0, double x1, double y1, bool band,
         Place where) {
    Graph *graph = nullptr;
    if (int rc = GraphOf(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    // Both ends are turned into pixels before the press. The drag itself may move the axes, and
    // the second point worked out afterwards could then land on another pixel.
    const QPointF from = Pixel(*graph, x0, y0, where);
    const QPointF to = Pixel(*graph, x1, y1, where);
    const Qt::MouseButton button = band ? Qt::RightButton : Qt::LeftButton;
    Mouse(*graph, QEvent::MouseButtonPress, from, button, button);
    // Two steps, as a hand moves: the first leaves the click's slack behind.
    Mouse(*graph, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
    Mouse(*graph, QEvent::MouseMove, to, Qt::NoButton, button);
    // The release comes at the last move's position, with no button left down.
    Mouse(*graph, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    return Drawn(*graph);
}

// A cursor of 2 clicks with Ctrl held; any other number gives a plain click and is not reported as
// an error.
int ClickGraph(int panel, int control, double x, double y, int cursor) {
    Graph *graph = nullptr;
    if (int rc = GraphOf(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    const QPointF at = Pixel(*graph, x, y, Place::Plot);
    const Qt::KeyboardModifiers modifiers = cursor == 2 ? Qt::ControlModifier : Qt::NoModifier;
    // Press and release share one pixel with no move between them, which keeps this a click and
    // not a drag.
    Mouse(*graph, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    Mouse(*graph, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    return Drawn(*graph);
}

int DoubleClickGraph(int panel, int control, double x, double y) {
    Graph *graph = nullptr;
    if (int rc = GraphOf(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    const QPointF at = Pixel(*graph, x, y, Place::Plot);
    // As Qt delivers it: a click, then the double-click and its release.
    Mouse(*graph, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(*graph, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // The second press arrives as a double-click event in place of a press, so a handler sees one
    // press and two releases in all.
    Mouse(*graph, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(*graph, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    return Drawn(*graph);
}

int Hover(int panel, int control, double x, double y) {
    Graph *graph = nullptr;
    if (int rc = GraphOf(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    // With no button held the move is a hover; with one it would look like part of a drag.
    Mouse(*graph, QEvent::MouseMove, Pixel(*graph, x, y, Place::Plot), Qt::NoButton, Qt::NoButton);
    return Drawn(*graph);
}

int LeaveGraph(int panel, int control) {
    Graph *graph = nullptr;
    if (int rc = GraphOf(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    // A leave event carries no position, so no point is needed.
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(graph->plot, &event);
    return Drawn(*graph);
}

// A control that is no usable graph gives a default Readout, with no error code. Otherwise the
// graph has just been redrawn by GraphOf, and the cursors and both texts are read from that one
// state.
Readout GraphReadout(int panel, int control) {
    Readout readout;
    Graph *graph = nullptr;
    if (GraphOf(panel, control, &graph) != UIE_NO_ERROR) return readout;
    for (int i = 0; i < 2; ++i)
        readout.cursor[i] = {graph->cursor[i].shown, graph->cursor[i].x, graph->cursor[i].y};
    readout.text = ReadoutText(*graph).toStdString();
    readout.description = DescribeGraph(*graph).toStdString();
    return readout;
}

}  // namespace qarn::ui::testing
