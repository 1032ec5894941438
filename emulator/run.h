// The emulator process from its command line to its exit code: 0 after SIGINT or
// SIGTERM, 1 when it cannot start, 2 for a bad command line.
#pragma once

#include <string>
#include <vector>

namespace qarn::emu {

int RunEmulator(const std::vector<std::string> &args);

}  // namespace qarn::emu
