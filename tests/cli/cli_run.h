// Running qarn_cli as a process and reading what it and the emulator left.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/emulator_process.h"

namespace clitest {

// qarn_cli with these arguments; standard output and error together.
inline testsupport::CommandResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), QARN_CLI_PATH);
    return testsupport::RunCommand(args);
}

inline bool Contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

inline int Count(const std::vector<std::string> &lines, const std::string &prefix) {
    int n = 0;
    for (const auto &line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

// The emulator traces asynchronously: polls for a few seconds at most.
inline bool TraceCountReaches(const testsupport::EmulatorProcess &emulator,
                              const std::string &prefix, int count) {
    for (int i = 0; i < 300; ++i) {
        if (Count(emulator.trace(), prefix) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace clitest
