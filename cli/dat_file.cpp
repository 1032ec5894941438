/*
 * Encodes a block of samples into one memory buffer and puts it on disk in a single step. The
 * bytes go to a temporary file in the target's own directory, are flushed with fsync, and take the
 * target's name by rename only after that. Encoding comes before any file exists, and a failure
 * after the temporary file is created goes through one exit that removes it.
 */
#include "cli/dat_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarncli {
namespace {

// Least significant byte first, whatever the host's byte order: 0x0102 in 2 bytes gives 02 01.
void PutLittle(std::vector<unsigned char> &out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::vector<unsigned char> Encode(const DataBlock &block) {
    std::vector<unsigned char> out;
    const std::size_t codes = std::size_t(block.npoints) * std::size_t(block.nch);
    // The 80 bytes are 4 numbers, 8 channel flags and 8 gains of 4 bytes each: 16 + 32 + 32.
    out.reserve(80 + 2 * codes);
    PutLittle(out, 1, 4);  // DataOn
    PutLittle(out, static_cast<std::uint32_t>(block.nch), 4);
    PutLittle(out, static_cast<std::uint32_t>(block.npoints), 4);
    PutLittle(out, static_cast<std::uint32_t>(block.rate), 4);
    for (std::int32_t on : block.chanOn) PutLittle(out, static_cast<std::uint32_t>(on), 4);
    for (std::int32_t gain : block.gain) PutLittle(out, static_cast<std::uint32_t>(gain), 4);
    for (std::size_t i = 0; i < codes; ++i)
        PutLittle(out, static_cast<std::uint16_t>(block.codes[i]), 2);
    return out;
}

bool WriteAll(int fd, const std::vector<unsigned char> &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so EIO is put there for the caller's message.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// The mode a plain fopen would have given the file.
mode_t CreationMode() {
    // The mask can only be read by setting one, so it is put back at once. A mask of 022 gives
    // mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool WriteDataFile(const std::string &path, const DataBlock &block, std::string &error) {
    const std::vector<unsigned char> bytes = Encode(block);
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    int failure = 0;
    // mkstemp creates the file for its owner alone, hence the fchmod. The chain stops at the first
    // step that fails, so errno is still that step's.
    if (fchmod(fd, CreationMode()) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0) failure = errno;
    // The descriptor is closed on failure too, but an earlier error is the one kept for the
    // message.
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && std::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        error = "cannot write " + path + ": " + std::strerror(failure);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace qarncli
