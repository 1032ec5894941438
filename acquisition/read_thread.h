// The read thread of a large streaming run: two requests of DataStep samples in flight
// on alternating halves of AdcBuffer, each completed half copied on into Data.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/kernel/kernel.h"
#include "wrapper/qarn_wrapper.h"

// Error numbers left in ReadThreadErrorNumber.
constexpr unsigned short kReadErrorStop = 1;
constexpr unsigned short kReadErrorRequest = 2;
constexpr unsigned short kReadErrorTimeout = 3;
constexpr unsigned short kReadErrorUserStop = 5;
constexpr unsigned short kReadErrorStart = 6;
constexpr unsigned short kReadErrorCancel = 7;

// Blocks copied to GlobalPtr so far in the current run (the panel shows the progress).
extern std::atomic<unsigned> BlocksDone;
// Why the last failure of the run happened, as the kernel layer or the module library
// told the thread (ERROR_SEM_TIMEOUT for a block that did not come in time).
extern std::atomic<DWORD> ReadFailureCause;
// With ReadFailureCause ERROR_DATA_OVERRUN: the samples the module lost before the block
// that reported it (its FIFO overflowed while no request was waiting).
extern std::atomic<std::uint32_t> ReadSamplesLost;

DWORD AdcReadThread(LPVOID lpThreadParameter);

// Whether a completed request delivered every sample it asked for: one the module
// refused, cut short or lost with the link must not pass for data. *cause (if given)
// says why not: the request's error, or ERROR_GEN_FAILURE for a short block; for
// ERROR_DATA_OVERRUN, ReadSamplesLost is set from what the request brought.
bool Delivered(const IO_REQUEST_ORVUSBAPI &request, DWORD *cause = nullptr);

// The pause after each block's copy: 20 ms, but never more than a quarter of the time
// the module takes to fill a block at RunRatekHz, so that the next request is queued
// well before the block in flight completes (at 400 kHz a block takes 20.48 ms).
DWORD BlockPause();

// How long the thread waits for one block: DataStep / RunRatekHz + 2000 ms.
DWORD BlockTimeOut();

// Milliseconds as the 32-bit count a wait takes, truncated; values no wait could hold
// (only a damaged rate setting gives them) become the longest finite wait.
DWORD WaitMilliseconds(double milliseconds);
