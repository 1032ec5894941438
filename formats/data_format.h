// The layout of a "*.dat" file: an 80-byte header describing the block (all int32
// little-endian), then DataNPoints frames of DataNch int16 codes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kDataHeaderBytes = 80;

struct DataBlockHeader {
    int on = 0;
    int channels = 0;
    int points = 0;
    int rate = 0;
    int channelOn[8] = {};
    int gain[8] = {};
};

// Whether the header describes a block the buffers and the display can take: channel
// count 0..8 matching the channels marked present, 0..200,000 points, at most
// 1,000,000 codes, gains 0..3.
bool IsConsistentBlock(const DataBlockHeader &header);
// Codes in the block; meaningful only for a consistent header.
std::size_t BlockCodeCount(const DataBlockHeader &header);

// What a consistent header promises. A block the program keeps is on and has channels and
// points, but for one: after a pass with no channel it publishes an empty block (on 1, no
// channel, the pass's 1..200,000 points), whose file is the header alone. Any other header
// without data, such as a file of zeros, describes nothing the program ever wrote.
enum class BlockContent { Samples, EmptyPass, Nothing };
BlockContent ContentOf(const DataBlockHeader &header);

void EncodeDataHeader(const DataBlockHeader &header, unsigned char *out);
// False when the bytes are too few for a header or the header is not consistent.
bool ParseDataHeader(const unsigned char *bytes, std::size_t size, DataBlockHeader &header);
// `bytes` may be the very memory of `codes`: each code replaces its own two bytes.
void DecodeCodes(const unsigned char *bytes, std::size_t count, std::int16_t *codes);

// A whole file image: a consistent header with data and all its samples, which are
// decoded into `staging` (room for `capacity` codes), or an empty pass's header alone.
// Bytes after the samples of a block with data are ignored.
bool ParseDataFile(const unsigned char *bytes, std::size_t size, DataBlockHeader &header,
                   std::int16_t *staging, std::size_t capacity);
