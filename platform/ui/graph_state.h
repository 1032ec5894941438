// What the toolkit keeps for one graph control beside its QCustomPlot.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QPointer>

#include <qcustomplot.h>

#include "platform/ui/trace_graph.h"

namespace qarn::ui {

struct Plot {
    int style = 0;
    int color = 0;
    TraceGraph *graph = nullptr;  // owned by the QCustomPlot
    // The graph's points, shared with the graph's store of all of them, so that a
    // deleted plot's storage serves the next plot: a redraw replaces a million points,
    // and fresh memory for them each time costs more than the drawing.
    QVector<QCPGraphData> points;
};

// A cursor a person put on the graph: a point of a trace (or of the plane, when it
// was put where no trace is), kept on that trace as the trace is drawn anew.
struct GraphCursor {
    bool shown = false;
    double x = 0.0;
    double y = 0.0;
    int trace = -1;  // rank of its plot among the graph's plots, in handle order; -1: none
};

struct Graph {
    QPointer<QCustomPlot> plot;
    std::map<int, Plot> plots;  // by handle
    int last_plot = 0;
    bool autoscale[2] = {true, true};  // VAL_XAXIS, VAL_LEFT_YAXIS
    int divisions = -1;                // VAL_AUTO
    int grid_color = 0xC8C8C8;
    int background = 0xFFFFFF;
    int extra = 0;                             // ATTR_GRAPH_EXTRA, kept only to be read back
    std::vector<QVector<QCPGraphData>> spare;  // storage of deleted plots, for reuse

    // The program's manual scaling of each axis as it asked for it and as the axis took
    // it (a reset goes back to that); while `zoomed`, a person's zoom or pan stands in
    // for the program's scaling (graph_view.h).
    double asked_min[2] = {0.0, 0.0};
    double asked_max[2] = {0.0, 0.0};
    QCPRange manual[2];
    bool zoomed[2] = {false, false};
    double time_khz = 0.0;  // ATTR_TIME_AXIS_KHZ; 0: no time axis

    GraphCursor cursor[2];
    QString hover;  // the read-out of the point under the mouse; empty outside the plot
    // Drawn over the plots, owned by the QCustomPlot (graph_cursors.h).
    QPointer<QCPItemText> readout;
    QPointer<QCPItemTracer> marks[2];
};

// Sets up a freshly loaded QCustomPlot as a graph control.
std::shared_ptr<Graph> MakeGraph(QCustomPlot *plot);
// Brings the autoscaled axes to the data of all plots.
void ApplyAutoscale(Graph &graph);
void SetDivisions(Graph &graph, int divisions);
void SetGridColor(Graph &graph, int rgb);
void SetBackground(Graph &graph, int rgb);
void QueueReplot(Graph &graph);
QCPAxis *AxisOf(Graph &graph, int axis);  // null for an unknown axis

}  // namespace qarn::ui
