// How a person works a graph with the mouse and the keys:
// - wheel: zoom about the pointer, both axes over the plot, one axis over that axis;
// - drag: pan (over an axis, that axis only); right drag or Shift+drag: rubber band;
// - click: cursor 1; Ctrl+click or middle click: cursor 2; right click: a menu;
// - double-click or Home: back to the program's scaling;
// - keys on the focused graph: + and − zoom, arrows pan, Delete takes the cursors away.
#pragma once

#include <memory>

#include "platform/ui/graph_state.h"

namespace qarn::ui {

void WatchGraphInput(const std::shared_ptr<Graph> &graph);

}  // namespace qarn::ui
