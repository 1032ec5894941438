// The digital-line and DAC buttons of the main panel, through the wrapper on the open module.
#pragma once

int GET_TTL_F(int panel, int control, int event, void *callbackData, int eventData1,
              int eventData2);
int PUT_TTL_F(int panel, int control, int event, void *callbackData, int eventData1,
              int eventData2);
int DAC_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
