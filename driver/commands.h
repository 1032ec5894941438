// The module's direct commands, one DeviceRequest each. Every routine returns 0 on
// success and 1 on failure.
#pragma once

#include <cstdint>

#include "platform/kernel/kernel.h"

// Size bytes of module memory from Address into Buffer.
int GetArray(BYTE *Buffer, WORD Size, WORD Address);
// 1 starts the module's sampling; 0 stops it, pauses and resets the pipe.
int SetStartStop(int Start);
// Sampling parameters: Count (at most 8) gain codes and channel numbers, and the rate.
int SetSoftParm(DWORD Count, const BYTE *Gains, const BYTE *Channels, DWORD Rate);
// One ADC sample; the request's Value is Low in its low byte and High in its high byte.
int GetAdchan(std::int16_t *Data, int Low, int High);
int QarnAdchan(int First, int Second, std::int16_t *Data);
// The eight digital inputs as 0 to 255.
int QarnTtlIn(int *Lines);
int QarnTtlOut(int Lines);
int QarnSetDac(int Code);
