// Help and About: the program's version, the module it works with, and how to work it.
#pragma once

#include <string>

// The text the help box shows.
std::string HelpText();

int HELP_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
