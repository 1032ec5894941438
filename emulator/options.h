// The emulator's command line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/faults.h"
#include "emulator/impairments.h"
#include "emulator/signals.h"

namespace qarn::emu {

struct Options {
    std::string dir;  // empty: the default device directory
    int slot = 0;
    std::string name = "Qarn";
    std::array<Signal, kChannels> signals;
    Impairments impairments;
    std::vector<FaultRule> faults;
    std::string tracePath;  // empty: no trace
    std::uint8_t ttlIn = 0;
    bool loopbackTtl = false;
    bool unpaced = false;
};

enum class ParseResult { Run, Help, Error };

// `args` without the program name. On Error `why` says what was wrong.
ParseResult ParseOptions(const std::vector<std::string> &args, Options &options, std::string *why);

std::string UsageText();

// The name the module reports: the last name fault, else --name.
std::string ReportedName(const Options &options);

}  // namespace qarn::emu
