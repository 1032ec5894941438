/*
 * Checks, encodes and decodes the header and codes of a data block. The parsers fill a local
 * header and hand it over only after their checks pass, so a refusal leaves the caller's header as
 * it was. Consistency is checked first, because the code count and the content kind rely on it.
 */
#include "formats/data_format.h"

#include "devlink/little_endian.h"
#include "formats/capacities.h"

bool IsConsistentBlock(const DataBlockHeader &header) {
    int marked = 0;
    for (int j = 0; j < 8; ++j) {
        if (header.channelOn[j] != 0) ++marked;
        // Gains of absent channels must be in range too.
        if (header.gain[j] < 0 || header.gain[j] > 3) return false;
    }
    if (header.channels < 0 || header.channels > 8 || header.channels != marked) return false;
    if (header.points < 0 || header.points > kDataDoubleCapacity) return false;
    // Each limit alone is not enough: 8 channels of 200,000 points pass both checks above but make
    // 1,600,000 codes.
    return static_cast<long long>(header.points) * header.channels <= kDataCapacity;
}

std::size_t BlockCodeCount(const DataBlockHeader &header) {
    return static_cast<std::size_t>(header.points) * static_cast<std::size_t>(header.channels);
}

BlockContent ContentOf(const DataBlockHeader &header) {
    if (header.on != 0 && header.channels > 0 && header.points > 0) return BlockContent::Samples;
    if (header.on == 1 && header.channels == 0 && header.points > 0) return BlockContent::EmptyPass;
    return BlockContent::Nothing;
}

void EncodeDataHeader(const DataBlockHeader &header, unsigned char *out) {
    PutLe32(out + 0, header.on);
    PutLe32(out + 4, header.channels);
    PutLe32(out + 8, header.points);
    PutLe32(out + 12, header.rate);
    // Four fields fill bytes 0..15, then two arrays of 32 bytes each end at 80. ParseDataHeader
    // uses the same offsets.
    for (int j = 0; j < 8; ++j) PutLe32(out + 16 + 4 * j, header.channelOn[j]);
    for (int j = 0; j < 8; ++j) PutLe32(out + 48 + 4 * j, header.gain[j]);
}

bool ParseDataHeader(const unsigned char *bytes, std::size_t size, DataBlockHeader &header) {
    if (size < kDataHeaderBytes) return false;
    DataBlockHeader h;
    h.on = GetLe32(bytes + 0);
    h.channels = GetLe32(bytes + 4);
    h.points = GetLe32(bytes + 8);
    h.rate = GetLe32(bytes + 12);
    for (int j = 0; j < 8; ++j) h.channelOn[j] = GetLe32(bytes + 16 + 4 * j);
    for (int j = 0; j < 8; ++j) h.gain[j] = GetLe32(bytes + 48 + 4 * j);
    if (!IsConsistentBlock(h)) return false;
    header = h;
    return true;
}

void DecodeCodes(const unsigned char *bytes, std::size_t count, std::int16_t *codes) {
    for (std::size_t i = 0; i < count; ++i) codes[i] = GetLe16(bytes + 2 * i);
}

bool ParseDataFile(const unsigned char *bytes, std::size_t size, DataBlockHeader &header,
                   std::int16_t *staging, std::size_t capacity) {
    DataBlockHeader h;
    if (!ParseDataHeader(bytes, size, h)) return false;
    switch (ContentOf(h)) {
        case BlockContent::Nothing:
            return false;
        case BlockContent::EmptyPass:
            if (size != kDataHeaderBytes) return false;
            header = h;
            return true;
        case BlockContent::Samples:
            break;
    }
    const std::size_t count = BlockCodeCount(h);
    // The subtraction cannot wrap, since ParseDataHeader refuses sizes below the header's. Halving
    // drops an odd last byte. Both tests precede decoding, so a refusal leaves staging untouched.
    if (count > capacity || (size - kDataHeaderBytes) / 2 < count) return false;
    DecodeCodes(bytes + kDataHeaderBytes, count, staging);
    header = h;
    return true;
}
