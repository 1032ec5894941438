// The two indicators every device action reports on: the status light turns green after
// a success and red after a failure; the error light turns red and stays red. Beside
// them the status line says what a running action waits for and, after a failure, why
// it failed, so that no action ends with red lights and nothing said.
#pragma once

// Status light green; the status line shows `note` (empty: nothing to add).
void ShowDeviceSuccess(const char *note = "");
// Both lights red; the status line shows the reason, in words the user can act on.
void ShowDeviceFailure(const char *reason);
// The status line alone: what goes on now, or a note that is not an outcome.
void ShowStatus(const char *text);
// A further line on the status line, below what it says already (start-up has more
// than one thing to say).
void AddStatus(const char *text);
