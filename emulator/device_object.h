// The device object: a listening Unix socket named OrvDevUsb<slot> in the device
// directory. It is bound under a temporary name and renamed into place, so a client
// never finds a socket that does not accept.
#pragma once

#include <string>

#include <sys/types.h>

namespace qarn::emu {

struct DeviceObject {
    int fd = -1;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
};

// Refuses when a live module already answers on the name; a stale socket is replaced.
bool CreateDeviceObject(const std::string &dir, int slot, DeviceObject &object, std::string *why);

// Closes the socket and removes its name, unless another emulator has taken it since.
void RemoveDeviceObject(DeviceObject &object);

}  // namespace qarn::emu
