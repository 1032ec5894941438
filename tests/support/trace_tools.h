// Reading the emulator's request trace in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The value of `key=` in a trace line ("" when absent).
std::string TraceField(const std::string &line, const std::string &key);

// The line without the time every trace line ends in.
std::string WithoutTime(const std::string &line);

// Uppercase hex pairs to bytes.
std::vector<std::uint8_t> HexBytes(const std::string &hex);

// Lines that contain every one of the given pieces, in trace order.
std::vector<std::string> TraceLines(const std::vector<std::string> &trace,
                                    const std::vector<std::string> &pieces);

// The hex of a DeviceRequest record, as the trace shows it in `in=`.
std::string RequestHex(std::uint16_t direction, std::uint16_t request, std::uint16_t value,
                       std::uint16_t index = 0);

}  // namespace testsupport
