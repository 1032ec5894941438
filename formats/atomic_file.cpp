#include "formats/atomic_file.h"

#include <cerrno>
#include <climits>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    return target + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
}

void ReleaseLock(AtomicFile &file) {
    if (file.lock >= 0) ::close(file.lock);
    file.lock = -1;
}

// Removed while still locked, so no cleaner can take it for a leftover meanwhile.
void RemoveTemporary(AtomicFile &file) {
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    file.temporary.clear();
    ReleaseLock(file);
}

bool Digits(std::string_view text) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A temporary named with this process's pid that nobody locks is no save of ours under
// way (ours are locked as they are made): it was left by an earlier process that had
// the same pid.
bool WriterRuns(pid_t pid) {
    if (pid == ::getpid()) return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Only a regular file that nobody locks, and only while we hold its lock ourselves.
bool RemoveIfUnlocked(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    struct stat named {};
    bool removed = false;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

// The first failure is the one the user is told of.
void Fail(AtomicFile &file, int error) {
    if (!file.failed) file.error = error;
    file.failed = true;
}

// As many links as the system itself follows before it gives up.
constexpr int kMostLinks = 40;

// The file a path finally names, symbolic links followed (a relative one from the
// directory of the link): that file is replaced, so the link stays a link. A path that
// names nothing yet is its own target.
bool FinalTarget(const std::string &path, std::string &target, int &error) {
    target = path;
    for (int hops = 0; hops < kMostLinks; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        const std::size_t slash = target.rfind('/');
        if ((!link.empty() && link.front() == '/') || slash == std::string::npos)
            target = link;
        else
            target = target.substr(0, slash + 1) + link;
    }
    error = ELOOP;
    return false;
}

// The new file replaces the old one as it was: its owner where the system lets us
// (only the superuser can give a file away), and its permissions.
bool KeepOwnerAndMode(int fd, const struct stat &old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not ours to give: the new file stays ours, as any file we create.
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

bool IsTemporaryOf(const std::string &name, const std::string &base, pid_t *writer) {
    constexpr std::string_view kSuffix = ".tmp";
    std::string_view rest(name);
    if (base.empty() || rest.size() <= base.size() + 1 || rest.substr(0, base.size()) != base ||
        rest[base.size()] != '.')
        return false;
    rest.remove_prefix(base.size() + 1);
    if (rest.size() < kSuffix.size() || rest.substr(rest.size() - kSuffix.size()) != kSuffix)
        return false;
    rest.remove_suffix(kSuffix.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || !Digits(rest.substr(0, dot)) ||
        !Digits(rest.substr(dot + 1)))
        return false;
    const long long pid = std::stoll(std::string(rest.substr(0, dot)));
    if (pid < 1 || pid > INT_MAX) return false;
    if (writer != nullptr) *writer = static_cast<pid_t>(pid);
    return true;
}

int RemoveLeftoverTemporaries(const std::string &target) {
    const std::size_t slash = target.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = target.substr(prefix.size());
    DIR *dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        pid_t writer = 0;
        if (!IsTemporaryOf(entry->d_name, base, &writer) || WriterRuns(writer)) continue;
        if (RemoveIfUnlocked(prefix + entry->d_name)) ++removed;
    }
    ::closedir(dir);
    return removed;
}

AtomicFileCalls DefaultAtomicFileCalls() {
    return {OpenFile, WriteItems, FlushStream, SyncFile, CloseStream, RenameFile};
}

AtomicFileCalls atomic_file_calls = DefaultAtomicFileCalls();

bool AtomicFileOpen(AtomicFile &file, const char *path) {
    file = AtomicFile{};
    if (!FinalTarget(path, file.target, file.error)) return false;
    struct stat old {};
    const bool replacing = ::stat(file.target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A file one may not write stays as it is, as it would if it were opened for writing.
    if (replacing && ::access(file.target.c_str(), W_OK) != 0) {
        file.error = errno;
        return false;
    }
    RemoveLeftoverTemporaries(file.target);
    constexpr unsigned kAttempts = 16;
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = TemporaryName(file.target);
        // 0666 lets the umask give the file the permissions any new file would get.
        errno = 0;
        const int fd =
            atomic_file_calls.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            file.error = errno;
            return false;
        }
        file.temporary = name;
        // Locked from its first moment, on a descriptor of its own that outlives the
        // stream: until the rename it is a save under way, not a leftover.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) file.lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (replacing && !KeepOwnerAndMode(fd, old)) {
            file.error = errno;
            ::close(fd);
            RemoveTemporary(file);
            return false;
        }
        file.stream = ::fdopen(fd, "wb");
        if (file.stream == nullptr) {
            file.error = errno;
            ::close(fd);
            RemoveTemporary(file);
            return false;
        }
        return true;
    }
    file.error = EEXIST;
    return false;
}

void AtomicFileWrite(AtomicFile &file, const void *items, std::size_t itemSize, std::size_t count) {
    if (file.stream == nullptr || file.failed || count == 0) return;
    errno = 0;
    if (atomic_file_calls.write(items, itemSize, count, file.stream) != count) Fail(file, errno);
}

bool AtomicFileCommit(AtomicFile &file) {
    if (file.stream == nullptr) return false;
    errno = 0;
    if (!file.failed && atomic_file_calls.flush(file.stream) != 0) Fail(file, errno);
    errno = 0;
    if (!file.failed && atomic_file_calls.sync(::fileno(file.stream)) != 0) Fail(file, errno);
    // The stream is gone after close, whatever close reports.
    errno = 0;
    if (atomic_file_calls.close(file.stream) != 0) Fail(file, errno);
    file.stream = nullptr;
    errno = 0;
    if (!file.failed && atomic_file_calls.rename(file.temporary.c_str(), file.target.c_str()) != 0)
        Fail(file, errno);
    if (file.failed) {
        RemoveTemporary(file);
        return false;
    }
    file.temporary.clear();
    ReleaseLock(file);
    return true;
}

void AtomicFileAbandon(AtomicFile &file) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    RemoveTemporary(file);
}
