/*
 * Encodes a block as little-endian bytes, header first, and feeds them to an AtomicFile; a write
 * that fails on the way shows up at the commit.
 */
#include "formats/data_file_write.h"

#include <algorithm>
#include <cstddef>

#include "devlink/little_endian.h"
#include "formats/atomic_file.h"

namespace {

// Goes through a fixed stack buffer of 4,096 codes, so a large block needs no second copy in
// memory: 10,000 codes leave as 4,096, 4,096 and 1,808.
void WriteCodes(AtomicFile &file, const std::int16_t *codes, std::size_t count) {
    unsigned char chunk[8192];
    constexpr std::size_t kPerChunk = sizeof chunk / 2;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kPerChunk, count - done);
        for (std::size_t i = 0; i < n; ++i) PutLe16(chunk + 2 * i, codes[done + i]);
        AtomicFileWrite(file, chunk, 2, n);
        done += n;
    }
}

}  // namespace

bool WriteDataFile(const char *path, const DataBlockHeader &header, const std::int16_t *codes,
                   int *error, bool *opening) {
    if (opening != nullptr) *opening = false;
    AtomicFile file;
    if (!AtomicFileOpen(file, path)) {
        if (opening != nullptr) *opening = true;
        *error = file.error;
        return false;
    }
    unsigned char head[kDataHeaderBytes];
    EncodeDataHeader(header, head);
    AtomicFileWrite(file, head, 1, sizeof head);
    WriteCodes(file, codes, BlockCodeCount(header));
    if (!AtomicFileCommit(file)) {
        *error = file.error;
        return false;
    }
    return true;
}
