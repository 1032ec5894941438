// The program's "*.dat" data file: an 80-byte header, then the codes frame by frame.
#pragma once

#include <cstdint>
#include <string>

namespace qarncli {

struct DataBlock {
    std::int32_t nch = 0;
    std::int32_t npoints = 0;
    std::int32_t rate = 0;  // the program's integer rate setting; only carried
    std::int32_t chanOn[8] = {};
    std::int32_t gain[8] = {};
    const std::int16_t *codes = nullptr;  // npoints * nch of them
};

// Writes a temporary file beside `path` and renames it over `path`, so that a reader
// never sees half a file. False with a message; nothing is left behind then.
bool WriteDataFile(const std::string &path, const DataBlock &block, std::string &error);

}  // namespace qarncli
