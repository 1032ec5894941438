#include "tests/analysis/analysis_panel.h"

#include "app/startup_buffers.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"


void EnsureWorkBuffers() {
    qarn::ui::testing::EnableTesting(true);  // a failed allocation answers with a message box
    // A static local runs the allocation on the first call only and keeps its result, so a failure
    // is reported by every later test too.
    static const bool allocated = AllocateBuffers();
    ASSERT_TRUE(allocated);
}

void AnalysisPanel::SetUp() {
    EnsureWorkBuffers();
    panel = LoadPanel(0, QARN_ANALYSIS_PANEL_FILE, MAIN_PANEL);
    ASSERT_GT(panel, 0);
    ManualPanelHandle = panel;
    GraphType = 1;
    GraphColor[0] = 0x112233;
    GraphColor[1] = 0x445566;
    GraphColor[2] = 0x778899;
    RealRate = 120.0;
}

void AnalysisPanel::TearDown() {
    // TearDown also runs after a failed SetUp, when there may be no panel to discard.
    if (panel > 0) DiscardPanel(panel);
    ManualPanelHandle = 0;
    GraphType = 0;
}

double AnalysisPanel::Indicator(int control) const {
    double value = -12345.0;
    EXPECT_EQ(GetCtrlVal(panel, control, &value), 0) << "control " << control;
    return value;
}

std::vector<qarn::ui::testing::PlotInfo> AnalysisPanel::GraphPlots() const {
    return qarn::ui::testing::Plots(panel, MAIN_GRAPH);
}

qarn::ui::testing::AxisInfo AnalysisPanel::GraphAxis(int axis) const {
    return qarn::ui::testing::Axis(panel, MAIN_GRAPH, axis);
}

void AnalysisPanel::ClearGraph() const {
    DeleteGraphPlot(panel, MAIN_GRAPH, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
}
