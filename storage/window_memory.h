// What the program remembers between runs in the user's configuration folder
// (formats/remembered.h): the main window's place and size, the folder files were last
// chosen in, and the time axis switch. Read once at start-up; written when the program
// quits and whenever a file is chosen in another folder.
#pragma once

#include <string>

// Puts the main window where it was (on the screen it is now) and the time axis switch
// as it was; call before the window is shown.
void RestoreWindow(int panel);
// Keeps the window's place and size and the switch.
void RememberWindow(int panel);

// Where a file dialog starts: the folder a file was last chosen in, if it is still
// there, else the current directory.
std::string StartFolder();
// The folder of a chosen file becomes the start of the next dialog.
void NoteChosenFile(const char *path);

// The file it is all kept in ("" when the user has no configuration folder).
std::string RememberedFile();
