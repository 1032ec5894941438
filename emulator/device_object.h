// The device object: a listening Unix socket named OrvDevUsb<slot> in the device
// directory. The slot is claimed first by an flock on the lock file .OrvDevUsb<slot>.lock
// beside it, held for the emulator's life, so that of emulators started at once on one
// slot exactly one goes on. The socket is bound under a temporary name and renamed into
// place, so a client never finds a socket that does not accept.
#pragma once

#include <string>

#include <sys/types.h>

namespace qarn::emu {

struct DeviceObject {
    int fd = -1;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    int lockFd = -1;
    std::string lockPath;
};

// Refuses when another emulator holds the slot or something listens on the name; a stale
// socket is replaced. Never waits: a listener that accepts nobody is refused at once.
bool CreateDeviceObject(const std::string &dir, int slot, DeviceObject &object, std::string *why);

// Closes the socket and removes its name, unless another emulator has taken it since,
// then gives the slot up.
void RemoveDeviceObject(DeviceObject &object);

// The lock file of a slot's device object.
std::string SlotLockPath(const std::string &dir, int slot);

}  // namespace qarn::emu
