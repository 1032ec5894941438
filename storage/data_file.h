// Keeping the current data block in a "*.dat" file and loading one back.
#pragma once

int SAVE_FILE_F(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
int LOAD_FILE_F(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
