// The write side of the byte stream: command blocks and the reply packets they queue.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qarn::emu {

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final xor.
std::uint16_t Crc16Xmodem(std::span<const std::uint8_t> bytes);

using ReplyPacket = std::array<std::uint8_t, 4>;

// A write of 127 or 128 bytes opening with A5 is a command block: the checksum command
// answers 5A 17 crcLo crcHi over every byte received, any other command 5A FF cmd 00.
// Other writes are not commands and queue nothing.
std::optional<ReplyPacket> BlockReply(std::span<const std::uint8_t> written);

}  // namespace qarn::emu
