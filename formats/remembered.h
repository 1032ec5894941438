// What the program remembers between runs beside its settings file: where its window
// was and how large, the folder files were last chosen in, and whether the time axis
// was on. "name=value" lines in the user's configuration folder; a line it does not
// know or cannot read is passed over, so that another version's file does no harm.
#pragma once

#include <string>

struct Remembered {
    bool placed = false;  // left, top, width and height were all read
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int maximized = 0;
    std::string folder;  // empty: none yet
    int time_axis = 0;
};

std::string FormatRemembered(const Remembered &remembered);
Remembered ParseRemembered(const std::string &text);
