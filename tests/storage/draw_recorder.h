// Test stand-ins for the display's two drawing entry points: they record each call with
// the block it found, so tests see that a load publishes the block and then draws it.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> TakeDrawCalls();
