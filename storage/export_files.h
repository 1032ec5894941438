// Exports of the main panel: the graph as a picture (PNG, SVG or PDF, by the name's
// ending), the current block as CSV or as WAV (formats/block_export.h).
#pragma once

int EXPORT_GRAPH_F(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
int EXPORT_CSV_F(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
int EXPORT_WAV_F(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
