// Replacing a file so that a failure at any step leaves the old one whole: the new
// content goes to a temporary file beside the target, which is renamed over it only
// once everything has been written, flushed and closed. Through a symbolic link the
// file it points to is replaced, and a replaced file keeps its permissions.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include <sys/types.h>

struct AtomicFile {
    std::FILE *stream = nullptr;
    std::string target;  // the file replaced: the path with its symbolic links followed
    std::string temporary;
    bool failed = false;  // a write went wrong; the file will not be committed
    int error = 0;        // errno of the first failure (0: the system gave none)
};

// False when the temporary file cannot be created (directory missing or not writable)
// or the file to replace may not be written.
bool AtomicFileOpen(AtomicFile &file, const char *path);
// Failures are remembered and reported by AtomicFileCommit.
void AtomicFileWrite(AtomicFile &file, const void *items, std::size_t itemSize, std::size_t count);
// Puts the new file in place. False after any failed write, flush, close or rename;
// the temporary is gone either way.
bool AtomicFileCommit(AtomicFile &file);
void AtomicFileAbandon(AtomicFile &file);

// The system calls used, reached through a table so that tests can make them fail.
struct AtomicFileCalls {
    int (*open)(const char *path, int flags, mode_t mode);
    std::size_t (*write)(const void *items, std::size_t itemSize, std::size_t count, std::FILE *f);
    int (*flush)(std::FILE *f);
    int (*sync)(int fd);
    int (*close)(std::FILE *f);
    int (*rename)(const char *from, const char *to);
};
extern AtomicFileCalls atomic_file_calls;
AtomicFileCalls DefaultAtomicFileCalls();
