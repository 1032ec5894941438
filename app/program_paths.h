// Where the program finds its panel file and keeps its settings: beside the executable
// when it runs from its build tree; installed, the panel file in the data folder under
// its prefix and the settings in the user's configuration folder.
#pragma once

#include <string>

// The installed data folder, with its trailing separator, when programDir (the
// executable's directory, ending in a separator) is the program folder of an
// installation: <prefix>/bin/ beside <prefix>/share/qarn_test/ holding the panel file.
// Empty when the program runs from its build tree.
std::string InstalledDataDir(const std::string &programDir);

// The start-up steps that find the program file and build the paths: cstr, drive_name,
// dir_name, file_name, cfg_file and panel_file. From the build tree the program's
// directory is made current and cfg_file is drive, directory and "qarntest.cfg", with no
// separator added. Installed, the current directory stays the user's (file choices start
// there), and the configuration folder is made if it is missing. Nonzero, with nothing
// else done, when the look-up does not find "qarn_test.exe".
int FindProgramPaths();
