// One vendor control request to the module: a DeviceRequest record and its data stage,
// sent on the command connection and waited for with a time-out.
#pragma once

#include "devlink/module_commands.h"
#include "platform/kernel/kernel.h"

namespace qarn::wrapper {

// A module that has not answered by then is taken as not answering at all.
constexpr DWORD kCommandTimeoutMs = 1000;

struct RequestResult {
    bool ok = false;
    DWORD error = ERROR_SUCCESS;  // why it failed, a kernel error number
};

// Sends the request with a data stage of `size` bytes at `stage` (filled by the module
// when the request is to the host, sent to it otherwise). Succeeds only when the
// module reports success with exactly `size` bytes. On a time-out the request is
// cancelled, so `stage` is never written after the return.
RequestResult ControlRequest(HANDLE device, const qarn::DeviceRequest &request, void *stage,
                             DWORD size);

}  // namespace qarn::wrapper
