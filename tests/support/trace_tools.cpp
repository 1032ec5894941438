/*
 * Cuts trace lines into fields, bytes and selections, and builds the request hex that tests look
 * for in them.
 */
#include "tests/support/trace_tools.h"

#include <cstdio>

namespace testsupport {

std::string TraceField(const std::string &line, const std::string &key) {
    const std::string token = key + "=";
    std::size_t at = 0;
    while ((at = line.find(token, at)) != std::string::npos) {
        // The key must start a field: for "in" in "min=1 in=2", the hit inside "min=" is passed
        // over and "2" is returned.
        if (at == 0 || line[at - 1] == ' ') {
            std::size_t begin = at + token.size();
            std::size_t end = line.find(' ', begin);
            return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        }
        at += token.size();
    }
    return "";
}

std::string WithoutTime(const std::string &line) {
    const std::size_t at = line.rfind(" t=");
    return at == std::string::npos ? line : line.substr(0, at);
}

std::vector<std::uint8_t> HexBytes(const std::string &hex) {
    std::vector<std::uint8_t> bytes;
    // An odd last digit is dropped, so "0A1" gives the single byte 0x0A; a pair that starts with
    // no hex digit makes stoul throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<std::string> TraceLines(const std::vector<std::string> &trace,
                                    const std::vector<std::string> &pieces) {
    std::vector<std::string> lines;
    for (const auto &line : trace) {
        bool all = true;
        // With no pieces at all, every line is kept.
        for (const auto &piece : pieces) all = all && line.find(piece) != std::string::npos;
        if (all) lines.push_back(line);
    }
    return lines;
}

std::string RequestHex(std::uint16_t direction, std::uint16_t request, std::uint16_t value,
                       std::uint16_t index) {
    // Four words of four digits and the terminator. Each word goes low byte first: 0x1234 becomes
    // "3412".
    char hex[17];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X%02X%02X%02X%02X", direction & 0xFF, direction >> 8,
                  request & 0xFF, request >> 8, value & 0xFF, value >> 8, index & 0xFF, index >> 8);
    return hex;
}

}  // namespace testsupport
