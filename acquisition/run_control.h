// The timer-driven runs: one streaming pass or one single sample per tick, repeated
// while the loop switch of that kind is on.
#pragma once

#include <cstdint>

// Runs of at least this many samples go through the read thread.
constexpr int kLargeRunSamples = 131072;

int SOFT_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ADCHAN_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int TIMER_F(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

int RunSoft();
int QarnSoft(const int *channelOn, const int *channelGain, int points, std::int16_t *buffer);

// Whether a pass of `points` frames of `channels` channels fits Data and DataDouble.
bool RunFitsBuffers(int points, int channels);
