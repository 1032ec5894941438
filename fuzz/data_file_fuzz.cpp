// Arbitrary bytes as a data file: a file is either refused or yields a block that fits
// the buffers, is fully backed by the file's bytes and re-encodes to the same header; one
// without data only as the header alone of the program's empty block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/data_format.h"
#include "state/shared_state.h"

namespace {

std::int16_t staging[kDataCapacity];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    DataBlockHeader header;
    if (!ParseDataFile(data, size, header, staging, kDataCapacity)) return 0;
    int marked = 0;
    for (int j = 0; j < 8; ++j) {
        if (header.channelOn[j] != 0) ++marked;
        if (header.gain[j] < 0 || header.gain[j] > 3) std::abort();
    }
    const bool withData = header.on != 0 && header.channels > 0 && header.points > 0;
    const bool emptyPass = header.on == 1 && header.channels == 0 && header.points > 0 &&
                           size == kDataHeaderBytes;
    if (!withData && !emptyPass) std::abort();
    const std::size_t codes = BlockCodeCount(header);
    if (header.channels != marked || header.points < 0 || header.points > kDataDoubleCapacity ||
        codes > static_cast<std::size_t>(kDataCapacity) || size < kDataHeaderBytes + 2 * codes)
        std::abort();
    unsigned char again[kDataHeaderBytes];
    EncodeDataHeader(header, again);
    if (std::memcmp(again, data, kDataHeaderBytes) != 0) std::abort();
    for (std::size_t i = 0; i < codes; ++i) {
        const std::uint8_t *at = data + kDataHeaderBytes + 2 * i;
        if (static_cast<std::uint16_t>(staging[i]) != (at[0] | (at[1] << 8))) std::abort();
    }
    return 0;
}
