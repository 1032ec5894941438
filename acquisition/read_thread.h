// The read thread of a large streaming run: two requests of DataStep samples in flight
// on alternating halves of AdcBuffer, each completed half copied on into Data.
#pragma once

#include <atomic>

#include "platform/kernel/kernel.h"
#include "wrapper/qarn_wrapper.h"

// Error numbers left in ReadThreadErrorNumber.
constexpr unsigned short kReadErrorStop = 1;
constexpr unsigned short kReadErrorRequest = 2;
constexpr unsigned short kReadErrorTimeout = 3;
constexpr unsigned short kReadErrorUserStop = 5;
constexpr unsigned short kReadErrorStart = 6;
constexpr unsigned short kReadErrorCancel = 7;

// Blocks copied into Data so far in the current run (the panel shows the progress).
extern std::atomic<unsigned> BlocksDone;

DWORD AdcReadThread(LPVOID lpThreadParameter);

// Whether a completed request delivered every sample it asked for: one the module
// refused, cut short or lost with the link must not pass for data.
bool Delivered(const IO_REQUEST_ORVUSBAPI &request);

// Milliseconds as the 32-bit count a wait takes, truncated; values no wait could hold
// (only a damaged rate setting gives them) become the longest finite wait.
DWORD WaitMilliseconds(double milliseconds);
