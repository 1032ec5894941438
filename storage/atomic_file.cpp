/*
 * Writes a file so that its target name holds either the old content or the complete new one. Data
 * goes to a temporary file beside the target, and only a commit in which every step succeeded
 * renames it into place. The caller opens, writes any number of times, then commits or abandons;
 * write errors are remembered and surface at commit. System calls go through a replaceable table,
 * so each step can be substituted.
 */
#include "storage/atomic_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard functions may not have their address taken; these stand in for them.
int OpenFile(const char *path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
std::size_t WriteItems(const void *items, std::size_t itemSize, std::size_t count, std::FILE *f) {
    return std::fwrite(items, itemSize, count, f);
}
int FlushStream(std::FILE *f) {
    return std::fflush(f);
}
int SyncFile(int fd) {
    return ::fsync(fd);
}
int CloseStream(std::FILE *f) {
    return std::fclose(f);
}
int RenameFile(const char *from, const char *to) {
    return std::rename(from, to);
}

// Unique within this process; O_EXCL settles races with other processes.
std::string TemporaryName(const std::string &target) {
    static unsigned counter = 0;
    // Keeping the target's path as prefix puts the temporary in the same directory, because rename
    // cannot cross file systems.
    return target + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
}

void RemoveTemporary(AtomicFile &file) {
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    // Clearing the name makes a second removal do nothing.
    file.temporary.clear();
}

}  // namespace

AtomicFileCalls DefaultAtomicFileCalls() {
    return {OpenFile, WriteItems, FlushStream, SyncFile, CloseStream, RenameFile};
}

AtomicFileCalls atomic_file_calls = DefaultAtomicFileCalls();

bool AtomicFileOpen(AtomicFile &file, const char *path) {
    // The old state is overwritten without being closed, so the object must not hold an open
    // stream here.
    file = AtomicFile{};
    file.target = path;
    constexpr unsigned kAttempts = 16;
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = TemporaryName(file.target);
        // 0666 lets the umask give the file the permissions any new file would get.
        const int fd =
            atomic_file_calls.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // A name already taken, perhaps left by an earlier process with the same id, leads to
            // the next counter value; other errors end the attempt at once.
            if (errno == EEXIST) continue;
            return false;
        }
        // Recorded only once the file is ours, so cleanup cannot delete a file that someone else
        // created.
        file.temporary = name;
        file.stream = ::fdopen(fd, "wb");
        if (file.stream == nullptr) {
            ::close(fd);
            RemoveTemporary(file);
            return false;
        }
        return true;
    }
    return false;
}

void AtomicFileWrite(AtomicFile &file, const void *items, std::size_t itemSize, std::size_t count) {
    // The first failure is sticky: later writes are skipped, so no data lands after a gap.
    if (file.stream == nullptr || file.failed || count == 0) return;
    if (atomic_file_calls.write(items, itemSize, count, file.stream) != count) file.failed = true;
}

bool AtomicFileCommit(AtomicFile &file) {
    if (file.stream == nullptr) return false;
    bool ok = !file.failed;
    // Flush moves the stream's buffer to the kernel and sync moves it to storage; both must
    // precede the rename, or the target name could point at incomplete data after a crash.
    ok = ok && atomic_file_calls.flush(file.stream) == 0;
    ok = ok && atomic_file_calls.sync(::fileno(file.stream)) == 0;
    // The stream is gone after close, whatever close reports.
    if (atomic_file_calls.close(file.stream) != 0) ok = false;
    file.stream = nullptr;
    // Skipped after any earlier failure, which leaves the existing target untouched.
    ok = ok && atomic_file_calls.rename(file.temporary.c_str(), file.target.c_str()) == 0;
    if (ok)
        file.temporary.clear();
    else
        RemoveTemporary(file);
    return ok;
}

void AtomicFileAbandon(AtomicFile &file) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    RemoveTemporary(file);
}
