// The program's folder in the user's configuration, where the installed program keeps its
// settings and every copy keeps what it remembers of its window.
#pragma once

#include <string>

// <xdgConfigHome>/qarn_test/ when that is an absolute path (a relative one is ignored, as
// the base-directory rules ask), else <home>/.config/qarn_test/, with the trailing
// separator; empty when neither is absolute. Either may be null.
std::string UserConfigDir(const char *xdgConfigHome, const char *home);

// The same from the environment: $XDG_CONFIG_HOME, else $HOME, else the user's entry in
// the password database.
std::string UserConfigFolder();

// Makes the folder and any missing parent (new ones 0700, private to the user, as the
// base-directory rules ask); true when it is there.
bool MakeFolders(const std::string &path);
