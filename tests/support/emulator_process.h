// A real qarn_emulator process for a test: started in a private device directory
// (ORVDEV_DIR is set for this process too), ready once its device object exists,
// stopped with SIGTERM at the end of scope.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/temp_dir.h"

namespace testsupport {

// What the emulator's `counter` signal gives in frame f, whatever the range: written
// here from its description, not taken from the emulator, so that tests check it.
inline std::int16_t CounterCode(std::uint64_t frame) {
    return static_cast<std::int16_t>(static_cast<int>(frame % 4096) - 2048);
}

class EmulatorProcess {
public:
    // Extra arguments go after --dir, --slot and --trace (e.g. {"--signal", "0:counter"}).
    explicit EmulatorProcess(std::vector<std::string> args = {}, int slot = 0);
    ~EmulatorProcess();
    EmulatorProcess(const EmulatorProcess &) = delete;
    EmulatorProcess &operator=(const EmulatorProcess &) = delete;

    bool ready() const { return ready_; }
    const std::string &dir() const { return dir_.path(); }
    int slot() const { return slot_; }
    std::string tracePath() const { return dir_.file("trace.txt"); }
    std::string socketPath() const;
    // Lines of the request trace so far.
    std::vector<std::string> trace() const;

    // Stops the process (SIGTERM, then SIGKILL after 5 s); true when it exited 0.
    bool stop();
    // Kills it at once, as a device that vanishes.
    void kill();

private:
    TempDir dir_;
    int slot_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// A second emulator in the same directory, on another slot.
class ExtraEmulator {
public:
    ExtraEmulator(const std::string &dir, int slot, std::vector<std::string> args = {});
    ~ExtraEmulator();
    ExtraEmulator(const ExtraEmulator &) = delete;
    ExtraEmulator &operator=(const ExtraEmulator &) = delete;
    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Runs a command to its end; its standard output and error together, and its exit code.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
CommandResult RunCommand(const std::vector<std::string> &argv);

}  // namespace testsupport
