// Strict parsing of command-line numbers and the hex dumps of the trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qarn::emu {

// Decimal, or hexadecimal after "0x"; the whole text, no sign, at most `max`.
bool ParseUnsigned(std::string_view text, std::uint64_t max, std::uint64_t &value);

// A finite decimal number, the whole text.
bool ParseFinite(std::string_view text, double &value);

// Splits at every `separator`; empty pieces are kept.
std::vector<std::string_view> Split(std::string_view text, char separator);

// Uppercase hex pairs without separators, of at most `limit` bytes.
std::string Hex(std::span<const std::uint8_t> bytes, std::size_t limit = SIZE_MAX);

}  // namespace qarn::emu
