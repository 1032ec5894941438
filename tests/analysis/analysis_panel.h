// What the analysis tests share: the work buffers as start-up allocates them, and a
// small panel holding a graph and the main panel's analysis indicators under their
// real numbers, standing in for the main panel.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ui_testing.h"

// Allocates the program's buffers once per process, as start-up does.
void EnsureWorkBuffers();

class AnalysisPanel : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    double Indicator(int control) const;
    std::vector<qarn::ui::testing::PlotInfo> GraphPlots() const;
    qarn::ui::testing::AxisInfo GraphAxis(int axis) const;
    void ClearGraph() const;

    int panel = 0;
};
