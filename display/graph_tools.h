// A person's zoom of the graph taken as the view's axis settings.
#pragma once

// The ranges shown now become the current view's manual axis settings.
int ZOOM_TO_AXES_F(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
