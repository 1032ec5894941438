// The graph as an instrument's, beside what the view settings say: a time axis along
// the top of the waveform view, and a person's zoom taken as the view's axis settings.
#pragma once

// The time axis switch (MAIN_TIME_AXIS); not part of the settings file.
extern int TimeAxisOn;

// Milliseconds along the top in the waveform view while the switch is on, at the frame
// rate the module reported for the last configured run (the rate of the spectrum).
void ShowTimeAxis();

int TIME_AXIS_F(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
// The ranges shown now become the current view's manual axis settings.
int ZOOM_TO_AXES_F(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
