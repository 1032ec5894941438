// The current data block for other programs: CSV, one column of codes per channel of
// the block under a header line that names each channel with its range and the rate,
// and WAV, 16-bit PCM with one channel per channel of the block, whose samples are the
// codes themselves. Both take a consistent block (formats/data_format.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/data_format.h"

// rateHz: frames per second, the rate of each channel.
std::string BlockCsv(const DataBlockHeader &header, const std::int16_t *codes, double rateHz);
// A WAV header holds a whole number of frames per second: the rate is rounded (at least 1).
std::vector<unsigned char> BlockWav(const DataBlockHeader &header, const std::int16_t *codes,
                                    double rateHz);

// Puts bytes in place of the file at path only once they are all written
// (formats/atomic_file.h). False on failure, with the errno of the first failure in
// *error (0 when the system gave none).
bool WriteWholeFile(const char *path, const void *bytes, std::size_t size, int *error);
