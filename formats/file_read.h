// Reading files whose names come from outside: only regular files are taken, and they
// are opened so that a named pipe or a device in their place cannot block the program.
#pragma once

#include <cstddef>

// A descriptor, or -1 when the path cannot be opened or is not a regular file; then
// `error`, if given, says why (an errno value or kNotRegularFile, see file_error.h).
int OpenForReading(const char *path, int *error = nullptr);
// Reads until `size` bytes or the end of the file; the count read, or -1 on a read error
// (its errno in `error`, if given).
long long ReadUpTo(int fd, void *buffer, std::size_t size, int *error = nullptr);
void CloseFile(int fd);
