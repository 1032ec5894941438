// Writing a whole "*.dat" file: what the program saves and qarn_cli acquires, byte for
// byte the same.
#pragma once

#include <cstdint>

#include "formats/data_format.h"

// The header, then the block's BlockCodeCount(header) codes, as a file that replaces
// `path` only once it is whole (formats/atomic_file.h). False on failure, with the
// errno of the first failure in *error (0 when the system gave none); the step that
// failed in *opening: the file could not be created at all.
bool WriteDataFile(const char *path, const DataBlockHeader &header, const std::int16_t *codes,
                   int *error, bool *opening = nullptr);
