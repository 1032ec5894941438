// The test hooks: popups answered from queues, controls worked as a person would.
#include <deque>

#include <QAbstractButton>

#include "platform/ui/dispatch.h"
#include "platform/ui/graph_state.h"
#include "platform/ui/panel_table.h"
#include "platform/ui/run_drawing.h"
#include "platform/ui/testing_state.h"
#include "platform/ui/timer_control.h"
#include "platform/ui/values.h"

namespace qarn::ui {
namespace {

bool gTesting = false;
std::vector<qarn::ui::testing::Message> gMessages;
// Answers are used in the order they were queued, one for each file dialog.
std::deque<FileAnswer> gAnswers;
std::vector<qarn::ui::testing::FileDialog> gDialogs;

// What a person can reach: an existing, undimmed control that is not a timer.
int Reachable(int panel, int control, Control **record, bool *dimmed) {
    Panel *p = nullptr;
    if (int rc = Resolve(panel, control, &p, record); rc != UIE_NO_ERROR) return rc;
    if ((*record)->kind == Kind::Timer) return UIE_BAD_VALUE_KIND;
    *dimmed = !(*record)->widget->isEnabled();
    return UIE_NO_ERROR;
}

// Timers are not listed because Reachable turns them away before this is asked.
bool Editable(Kind kind) {
    return kind != Kind::Command && kind != Kind::Text && kind != Kind::NumericIndicator &&
           kind != Kind::Led && kind != Kind::Graph;
}

// The kind alone is not enough: the graph's state and its plot widget must both exist before a
// caller may use them.
int GraphOf(int panel, int control, Graph **graph) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    if (c->kind != Kind::Graph || !c->graph || !c->graph->plot) return UIE_BAD_VALUE_KIND;
    *graph = c->graph.get();
    return UIE_NO_ERROR;
}

}  // namespace

bool Testing() {
    return gTesting;
}
void RecordMessage(const std::string &title, const std::string &text) {
    gMessages.push_back({title, text});
}
void RecordFileDialog(const qarn::ui::testing::FileDialog &dialog) {
    gDialogs.push_back(dialog);
}

FileAnswer TakeFileAnswer() {
    // With nothing queued the popup gets a default answer instead of waiting for a person.
    if (gAnswers.empty()) return FileAnswer{};
    FileAnswer answer = gAnswers.front();
    gAnswers.pop_front();
    return answer;
}

}  // namespace qarn::ui

using namespace qarn::ui;

namespace qarn::ui::testing {

void EnableTesting(bool on) {
    // Only the flag changes. Recorded messages and dialogs and queued answers stay, so they carry
    // over to the next test unless they are taken.
    gTesting = on;
}

std::vector<Message> TakeMessages() {
    // Taking also empties the record, so a call returns just the messages since the previous one.
    return std::exchange(gMessages, {});
}

void QueueFileAnswer(const std::string &path) {
    gAnswers.push_back({false, path});
}
void QueueFileCancel() {
    gAnswers.push_back({true, ""});
}
std::vector<FileDialog> TakeFileDialogs() {
    return std::exchange(gDialogs, {});
}

// Works a control as a mouse click would. A dimmed control gives UIE_NO_ERROR without a commit, so
// the return code alone does not show that anything happened.
int Click(int panel, int control) {
    Control *record = nullptr;
    bool dimmed = false;
    if (int rc = Reachable(panel, control, &record, &dimmed); rc != UIE_NO_ERROR) return rc;
    if (dimmed) return UIE_NO_ERROR;
    // The value flips before the commit, so whatever the commit sets off finds the new state. A
    // value of 0 becomes 1, and any other value becomes 0.
    if (record->kind == Kind::Switch || record->kind == Kind::Toggle) {
        int on = 0;
        GetIntValue(*record, &on);
        SetIntValue(*record, on == 0 ? 1 : 0);
    }
    return Commit(panel, control);
}

// The kind is checked before dimming, so a control that takes no entry reports UIE_BAD_VALUE_KIND
// even while dimmed. An editable but dimmed one returns UIE_NO_ERROR and keeps its value.
int Enter(int panel, int control, int value) {
    Control *record = nullptr;
    bool dimmed = false;
    if (int rc = Reachable(panel, control, &record, &dimmed); rc != UIE_NO_ERROR) return rc;
    if (!Editable(record->kind)) return UIE_BAD_VALUE_KIND;
    if (dimmed) return UIE_NO_ERROR;
    // A value that is refused ends the call here, with no commit.
    if (int rc = EnterIntValue(*record, value); rc != UIE_NO_ERROR) return rc;
    return Commit(panel, control);
}

// Takes the same steps as the int form, in the same order. The argument's type picks the overload:
// 5 goes to the int form and 5.0 to this one.
int Enter(int panel, int control, double value) {
    Control *record = nullptr;
    bool dimmed = false;
    if (int rc = Reachable(panel, control, &record, &dimmed); rc != UIE_NO_ERROR) return rc;
    if (!Editable(record->kind)) return UIE_BAD_VALUE_KIND;
    if (dimmed) return UIE_NO_ERROR;
    if (int rc = EnterDoubleValue(*record, value); rc != UIE_NO_ERROR) return rc;
    return Commit(panel, control);
}

// The counterpart of Reachable: only timers are accepted, and whether the control is dimmed is not
// looked at. The tick is delivered within the call, without waiting for an interval to pass.
int Tick(int panel, int control) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    if (c->kind != Kind::Timer) return UIE_BAD_VALUE_KIND;
    return DeliverTick(panel, control);
}

void QueueUserEvent(int panel, int control) {
    // There is no return value to carry an error, so a call from the wrong thread is dropped
    // silently.
    if (CheckThread() == UIE_NO_ERROR) QueueEvent(panel, control);
}

void SetColumnReduction(bool on) {
    // The full name is needed here and in the two functions below: unqualified, the call would
    // find this function itself and recurse without end.
    qarn::ui::SetColumnReduction(on);
}

void SetRunDrawing(bool on) {
    qarn::ui::SetRunDrawing(on);
}

long TakeFilledLineCount() {
    return qarn::ui::TakeFilledLineCount();
}

int ReplotNow(int panel, int control) {
    Graph *graph = nullptr;
    if (int rc = GraphOf(panel, control, &graph); rc != UIE_NO_ERROR) return rc;
    // An immediate refresh finishes the drawing before the call returns, where a queued one would
    // wait for the event loop.
    graph->plot->replot(QCustomPlot::rpImmediateRefresh);
    return UIE_NO_ERROR;
}

// An empty result means either a graph with no plots or a control that is no usable graph.
std::vector<PlotInfo> Plots(int panel, int control) {
    std::vector<PlotInfo> plots;
    Graph *graph = nullptr;
    if (GraphOf(panel, control, &graph) != UIE_NO_ERROR) return plots;
    for (const auto &[handle, plot] : graph->plots) {
        PlotInfo info;
        info.handle = handle;
        info.style = plot.style;
        info.color = plot.color;
        info.legend = plot.graph->name().toStdString();
        const QCPGraphDataContainer &all = plot.graph->AllPoints();
        // Keys and values are pushed in pairs, so x[i] and y[i] belong to the same point.
        for (auto point = all.constBegin(); point != all.constEnd(); ++point) {
            info.x.push_back(point->key);
            info.y.push_back(point->value);
        }
        plots.push_back(std::move(info));
    }
    return plots;
}

// The axis as the next replot draws it: autoscaling is brought up to date first.
AxisInfo Axis(int panel, int control, int axis) {
    AxisInfo info;
    Graph *graph = nullptr;
    if (GraphOf(panel, control, &graph) != UIE_NO_ERROR) return info;
    QCPAxis *target = AxisOf(*graph, axis);
    // An axis that does not exist gives the default AxisInfo, the same as a failed lookup. This
    // check also comes before the axis number is used as an index into autoscale.
    if (target == nullptr) return info;
    ApplyAutoscale(*graph);
    info.name = target->label().toStdString();
    info.autoscale = graph->autoscale[axis];
    info.min = target->range().lower;
    info.max = target->range().upper;
    // Divisions are reported for the x axis only; any other axis gives VAL_AUTO.
    info.divisions = axis == VAL_XAXIS ? graph->divisions : VAL_AUTO;
    return info;
}

// Null when the panel or control cannot be resolved.
QWidget *Widget(int panel, int control) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (Resolve(panel, control, &p, &c) != UIE_NO_ERROR) return nullptr;
    return c->widget;
}

}  // namespace qarn::ui::testing
