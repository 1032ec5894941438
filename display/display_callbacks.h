// Callbacks of the display and settings controls: the user's change goes into the
// shared state, then the panel (and, where the picture changes, the graph) follows.
#pragma once

int CHAN_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int RATE_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int GRAPH_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int GRAPH_REDRAW_F(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
int GRAPH1_REDRAW_F(int panel, int control, int event, void *callbackData, int eventData1,
                    int eventData2);
int CHANDRAW_F(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
int ALL_CHAN_F(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
