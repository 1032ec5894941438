// Drawing the current data block on the main graph.
#pragma once

int DrawGraphScreen();
