// The check both ends of the device link make on a connected socket: the other side
// must run as the same user, since the directory alone does not stop a root-made or
// inherited socket from standing in for a device.
#pragma once

#include <string>

namespace qarn::devlink {

// True when the process at the other end of the connected Unix socket fd has this
// process's effective user id. On failure it says why.
bool PeerIsSameUser(int fd, std::string *why);

}  // namespace qarn::devlink
