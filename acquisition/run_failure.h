// Why a streaming pass failed, in words for the status line beside the lights.
#pragma once

#include <string>

#include "platform/kernel/kernel.h"

// A pass that ended with a transfer error number (1, 2, 3, 6, 7 as the read thread and
// the single request leave them): what went wrong, with the error number, and what to
// do. cause is the kernel's or the module library's error behind it; waitedMs the
// time-out of the request that did not complete (error 3); startCondition whether the
// module was waiting for one. Without an identified module: kNoModuleText.
std::string TransferFailure(unsigned short error, DWORD cause, DWORD waitedMs, bool startCondition);

// A pass the user stopped, and the frames it brought in.
std::string StoppedText(long long frames);

// A pass refused before anything was sent, because it would not fit the buffers.
std::string NoRoomText(int points, int channels);
