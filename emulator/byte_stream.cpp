/*
 * Recognises command blocks by length and marker and builds their four-byte replies, with a
 * bitwise CRC for the checksum command.
 */
#include "emulator/byte_stream.h"

#include "devlink/module_commands.h"

namespace qarn::emu {

std::uint16_t Crc16Xmodem(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0;
    for (std::uint8_t b : bytes) {
        // Each byte enters at the top of the register, and the polynomial is applied whenever a
        // set bit is shifted out.
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

std::optional<ReplyPacket> BlockReply(std::span<const std::uint8_t> written) {
    // The length is tested first, which keeps the reads of bytes 0 and 1 in bounds.
    if ((written.size() != 127 && written.size() != 128) || written[0] != qarn::kBlockMarker)
        return std::nullopt;
    const std::uint8_t command = written[1];
    if (command != qarn::kBlockCmdChecksum)
        return ReplyPacket{qarn::kBlockReplyMarker, 0xFF, command, 0};
    std::uint16_t crc = Crc16Xmodem(written);
    // The low byte goes first: a CRC of 0x1234 is sent as 34 12.
    return ReplyPacket{qarn::kBlockReplyMarker, command, static_cast<std::uint8_t>(crc),
                       static_cast<std::uint8_t>(crc >> 8)};
}

}  // namespace qarn::emu
