// The state behind one QarnModuleInterface: the slot, the two connections to the
// module's device object, and the locks that let the read thread stream while the
// user-interface thread sends commands.
#pragma once

#include <mutex>

#include "wrapper/qarn_wrapper.h"

struct QarnModuleInterface {
    // One control request at a time; also held while the link is reopened.
    std::mutex commandLock;
    // Guards the fields below. Taken after commandLock, never before it.
    std::mutex linkLock;

    int slot = -1;  // -1: no module open
    HANDLE command = INVALID_HANDLE_VALUE;  // control requests
    HANDLE data = INVALID_HANDLE_VALUE;     // streamed reads; cancelled by the caller
    bool vanished = false;  // a request saw the peer go away; reopen before the next command
    bool released = false;
};

namespace qarn::wrapper {

// The device object of a slot, "\\.\OrvDevUsb<slot>".

// Opens both connections on the slot (linkLock held). False leaves none open.
bool OpenLink(QarnModuleInterface &module, int slot);
// Closes both connections (linkLock held); the slot is forgotten.
void CloseLink(QarnModuleInterface &module);
// Reopens both connections on the same slot when a request saw the link vanish
// (commandLock held, linkLock not). False when there is no usable link.
bool ReadyLink(QarnModuleInterface &module);

}  // namespace qarn::wrapper
