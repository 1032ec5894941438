/*
 * Opens a path for reading only if it leads to a regular file, then reads from the descriptor
 * until the buffer is full or the file ends. The caller owns the descriptor and gives it back
 * through CloseFile.
 */
#include "formats/file_read.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/file_error.h"

int OpenForReading(const char *path, int *error) {
    int unused = 0;
    int &why = error != nullptr ? *error : unused;
    why = 0;
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before fstat can
    // reject it.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = errno;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        why = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        return -1;
    }
    return fd;
}

long long ReadUpTo(int fd, void *buffer, std::size_t size, int *error) {
    auto *out = static_cast<unsigned char *>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error != nullptr) *error = errno;
            return -1;
        }
        // Zero is the end of the file, so a short count is no error.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

void CloseFile(int fd) {
    if (fd >= 0) ::close(fd);
}
