// The synchronisation panel: a modal popup that edits the start condition.
#pragma once

extern int SynchroPanelHandle;

void SynchroPanel();
void UpdateSynchroCtrl();

int SYNCHRO_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int UPDATE_S_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int DONE_S_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
