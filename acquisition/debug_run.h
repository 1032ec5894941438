// The endless debug run: the module converts until the user commits any control. And
// the stop request that a large run's read thread obeys.
#pragma once

#include <cstdint>

int SOFTDEBUG_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int STOP_S_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

int QarnSoftForever(const int *channelOn, const int *channelGain, int points, std::int16_t *buffer);
