// A time axis along the top of the waveform view, beside the sample axis of the view
// settings.
#pragma once

// The time axis switch (MAIN_TIME_AXIS); not part of the settings file.
extern int TimeAxisOn;

// Milliseconds along the top in the waveform view while the switch is on, at the frame
// rate the module reported for the last configured run (the rate of the spectrum).
void ShowTimeAxis();

int TIME_AXIS_F(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
