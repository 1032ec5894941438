/*
 * Accepts regular files only and reads into a caller's buffer, with -1 for failure.
 */
#include "storage/file_read.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenForReading(const char *path) {
    // O_NONBLOCK keeps open from hanging on a FIFO that has no writer; the S_ISREG test then turns
    // it away.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long long ReadUpTo(int fd, void *buffer, std::size_t size) {
    auto *out = static_cast<unsigned char *>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // End of file before size bytes gives a short count, not an error.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

void CloseFile(int fd) {
    if (fd >= 0) ::close(fd);
}
