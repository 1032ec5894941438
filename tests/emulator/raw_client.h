// A bare client of the device link for the emulator's process tests. It frames the
// messages itself, so these tests stand apart from the kernel library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/emulator_process.h"

namespace emutest {

using Bytes = std::vector<std::uint8_t>;

struct Completion {
    bool received = false;
    std::uint32_t id = 0;
    std::uint32_t status = 0;
    std::uint32_t bytes = 0;
    Bytes data;
};

class RawClient {
  public:
    explicit RawClient(const std::string &socketPath);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;
    bool connected() const { return fd_ >= 0; }

    // Each returns the request's id.
    std::uint32_t Control(std::uint32_t code, const Bytes &in, const Bytes &out);
    std::uint32_t Request(std::uint16_t direction, std::uint16_t request, std::uint16_t value,
                          std::uint16_t index, const Bytes &out);
    std::uint32_t Read(std::uint32_t bytes);
    std::uint32_t Write(const Bytes &data);
    void Cancel();
    bool SendRaw(const Bytes &bytes);

    // The next completion to arrive; received is false after the time-out.
    Completion Next(int timeoutMs = 2000);
    // A device request and its completion (others arriving meanwhile fail the test).
    Completion Call(std::uint16_t direction, std::uint16_t request, std::uint16_t value,
                    std::uint16_t index, const Bytes &out, int timeoutMs = 2000);
    Completion Call(std::uint16_t direction, std::uint16_t request, std::uint16_t value,
                    std::size_t outSize) {
        return Call(direction, request, value, 0, Bytes(outSize), 2000);
    }
    // True when the emulator closes the connection within the time.
    bool ClosedByPeer(int timeoutMs = 2000);

  private:
    std::uint32_t Send(std::uint16_t type, std::uint32_t id, std::uint32_t a, std::uint32_t b,
                       const Bytes &payload);
    int fd_ = -1;
    std::uint32_t nextId_ = 1;
    Bytes inbox_;
};

// Little-endian 16-bit codes of a read's data.
std::vector<std::int16_t> Codes(const Bytes &data);
Bytes Le16(std::initializer_list<std::uint16_t> words);
std::string Hex(const Bytes &bytes);

// Waits until a trace line contains `needle`; false after the time.
bool WaitForTrace(const testsupport::EmulatorProcess &emulator, const std::string &needle,
                  int timeoutMs = 2000);
// The index of the first line containing `needle`, or -1.
int LineOf(const std::vector<std::string> &lines, const std::string &needle);
int CountOf(const std::vector<std::string> &lines, const std::string &needle);

}  // namespace emutest
