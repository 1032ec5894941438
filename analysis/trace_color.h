// Colour of the trace in the current view.
#pragma once

#include "state/shared_state.h"

// A GraphType outside the three views must not index past GraphColor.
inline int TraceColor() {
    return GraphType >= 0 && GraphType <= 2 ? GraphColor[GraphType] : GraphColor[0];
}
