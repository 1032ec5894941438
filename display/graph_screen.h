// Drawing the current data block on the main graph.
#pragma once

int DrawGraphScreen();

// The measurement of the selected channel of the current block, for the measurements
// panel, without drawing anything (and so without counting a glitch again).
int MeasureSelectedChannel();
