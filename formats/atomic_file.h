// Replacing a file so that a failure at any step leaves the old one whole: the new
// content goes to a temporary file beside the target, which is renamed over it only
// once everything has been written, flushed and closed. Through a symbolic link the
// file it points to is replaced, and a replaced file keeps its permissions.
//
// A temporary is named <target>.<pid>.<n>.tmp after the process writing it, which holds
// an flock on it from just after its creation until it is renamed or removed. A writer
// killed midway leaves its temporary behind; the next save of the same target removes
// every temporary of that target whose writer is gone: its process no longer runs (or is
// this very one) and nobody holds its lock. A writer that still runs, or a lock that is
// still held, keeps its file, so a save under way in another process is never disturbed.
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
    int lock = -1;        // holds the temporary's flock past the stream's close
};

// False when the temporary file cannot be created (directory missing or not writable)
// or the file to replace may not be written. Removes the leftovers of writers that are
// gone first.
bool AtomicFileOpen(AtomicFile &file, const char *path);
// Failures are remembered and reported by AtomicFileCommit.
void AtomicFileWrite(AtomicFile &file, const void *items, std::size_t itemSize, std::size_t count);
// Puts the new file in place. False after any failed write, flush, close or rename;
// the temporary is gone either way.
bool AtomicFileCommit(AtomicFile &file);
void AtomicFileAbandon(AtomicFile &file);

// Whether `name` (no directory) is a temporary of the file named `base` (no directory),
// and of which process.
bool IsTemporaryOf(const std::string &name, const std::string &base, pid_t *writer = nullptr);
// Removes the temporaries of `target` whose writers are gone; how many it removed.
int RemoveLeftoverTemporaries(const std::string &target);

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
