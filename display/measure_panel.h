// The measurements panel: opened from the main panel beside it (not modal), it shows the
// table of the selected channel and follows every redraw; its switch puts DNL and INL in
// place of the histogram.
#pragma once

int MEASURE_F(int panel, int control, int event, void *callbackData, int eventData1,
              int eventData2);
int MEASURE_CLOSE_F(int panel, int control, int event, void *callbackData, int eventData1,
                    int eventData2);
int MEASURE_CODES_F(int panel, int control, int event, void *callbackData, int eventData1,
                    int eventData2);
