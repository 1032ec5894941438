// Start-up, the main panel's life cycle and shutdown.
#pragma once

// The program's entry: finds its own directory, allocates the buffers, opens the
// module, shows the main panel and runs the event loop. Always returns 0.
int QarnTestMain();

int LoadManualPanel();  // 0 after the event loop ended, -1 if the panel failed to load

int Done(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int MANUAL_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

// Releases the module and ends the event loop (the quit button, or a quit that waited
// for a run to end).
void QuitProgram();
