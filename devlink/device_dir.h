// Where the device objects live: a private directory of this user's, and the socket
// path of each object in it. Both ends of the link find the same directory this way.
#pragma once

#include <string>

namespace qarn::devlink {

// The private directory of the device objects: $ORVDEV_DIR, else
// $XDG_RUNTIME_DIR/orvdev, else /tmp/orvdev-<uid>.
std::string DeviceDirectory();

// Creates the directory 0700 when missing; refuses one that is not a directory, is a
// symbolic link, belongs to another user or is open to group or others.
bool EnsureDeviceDirectory(const std::string &dir, std::string *why);

// Device object names: letters, digits and '_', 1 to 64 of them (no path can hide in one).
bool ValidDeviceName(const std::string &name);

// The socket path of a device object; empty when it would not fit a socket address.
std::string SocketPath(const std::string &dir, const std::string &name);

}  // namespace qarn::devlink
