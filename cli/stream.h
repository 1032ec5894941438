// Streams whole blocks from a configured module the way the program's read thread does:
// two requests of one block each in flight, taken strictly in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "wrapper/qarn_wrapper.h"

namespace qarn::cli {

constexpr std::size_t kBlockSamples = 8192;

// Reads `blocks` blocks into `dest` (blocks * kBlockSamples samples). samplesPerMs sets
// each block's time-out: a block's worth of samples plus two seconds of slack. Always
// stops the module and cancels what is left. False with a message.
bool StreamBlocks(QarnModuleInterface *module, std::int16_t *dest, std::size_t blocks,
                  double samplesPerMs, std::string &error);

}  // namespace qarn::cli
