// The panel settings kept between runs in cfg_file.
#pragma once

void SaveParm();
void LoadParm();
// The save control of the main panel.
int SAVE_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
