// The direct channel to the module's driver: the one handle and the control request.
#pragma once

#include "platform/kernel/kernel.h"

// Reconnect button: closes the held handle and opens the lowest-numbered device object;
// opens the module as well when no identified module answers (and no run uses it), and
// says on the status line what it found.
int RECONECT_F(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);

// One control request on hDevice, waited for at most timeOutMs. 0 when it completed with
// exactly outSize bytes transferred, else 1 (LastErrorNumber 1001 once the request began).
int OrvDeviceIoControl(DWORD controlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                       DWORD outSize, DWORD timeOutMs);
