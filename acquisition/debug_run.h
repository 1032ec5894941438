// The endless debug run: the module converts until the user commits any control. And
// the stop button, which ends what waits now and the repeated passes.
#pragma once

#include <cstdint>

int SOFTDEBUG_F(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
int STOP_S_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

int QarnSoftForever(const int *channelOn, const int *channelGain, int points, std::int16_t *buffer);
