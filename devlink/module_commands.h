// What the module understands: the driver's control codes, the request record, and
// the vendor command codes of both the direct command set and the wrapper's own
// commands. Shared by the wrapper, the program's driver channel and the emulator.
// docs/module-commands.md gives each command's data stage.
#pragma once

#include <cstdint>

namespace qarn {

// Driver control codes (device type 0x22, METHOD_OUT_DIRECT, FILE_ANY_ACCESS).
constexpr std::uint32_t CTL_DEVICE_REQUEST = 0x00220012u;  // in: DeviceRequest; out: data stage
constexpr std::uint32_t CTL_PIPE_RESET = 0x0022001Au;      // no buffers

// Direction of the data stage.
constexpr std::uint16_t kToHost = 1;
constexpr std::uint16_t kToModule = 0;

// Direct command set (Request field).
constexpr std::uint16_t kCmdGetArray = 0;   // to host, Value = address, Size bytes of memory
constexpr std::uint16_t kCmdStartStop = 3;  // Value 1 start, 0 stop; empty data stage
constexpr std::uint16_t kCmdSoftParm = 4;   // to module, 20-byte sampling parameter block
constexpr std::uint16_t kCmdAdchan = 7;     // to host, 2 bytes; Value low byte = channel word
constexpr std::uint16_t kCmdTtl = 12;       // to host: 1 byte of inputs; to module: Value = outputs
constexpr std::uint16_t kCmdDac = 13;       // to module, Value = DAC code; 1 byte carrying nothing

// Commands the wrapper uses (ours to choose; all with Index 0 unless said).
constexpr std::uint16_t kCmdGetName = 0x40;      // to host, 32 bytes, NUL-padded name
constexpr std::uint16_t kCmdGetAdcPars = 0x41;   // to host, 296 bytes: ADC_PARS_QARN in force
constexpr std::uint16_t kCmdFillAdcPars = 0x42;  // to module, 296 bytes: ADC_PARS_QARN asked for
constexpr std::uint16_t kCmdStartAdc = 0x43;     // empty data stage
constexpr std::uint16_t kCmdStopAdc = 0x44;      // empty data stage
constexpr std::uint16_t kCmdAdcSample = 0x45;    // to host, 2 bytes: one code; Value = channel word
constexpr std::uint16_t kCmdDacSample = 0x46;  // Value = code, Index = DAC number; empty data stage
constexpr std::uint16_t kCmdTtlIn = 0x47;      // to host, 2 bytes: input lines
constexpr std::uint16_t kCmdTtlOut = 0x48;     // Value = output lines; empty data stage

// The driver request record: four little-endian 16-bit words.
struct DeviceRequest {
    std::uint16_t Direction;
    std::uint16_t Request;
    std::uint16_t Value;
    std::uint16_t Index;
};
static_assert(sizeof(DeviceRequest) == 8);

// The module's memory at address 0 holds these two bytes (the link test reads them).
constexpr std::uint8_t kLinkTestByte0 = 3;
constexpr std::uint8_t kLinkTestByte1 = 4;

// Byte stream command blocks start with this marker; so does the sampling parameter block.
constexpr std::uint8_t kBlockMarker = 0xA5;
// The one block command the module answers: a 4-byte reply 0x5A, the command code, then
// the CRC-16/XMODEM of every byte of the block as received (low byte first).
constexpr std::uint8_t kBlockCmdChecksum = 0x17;
constexpr std::uint8_t kBlockReplyMarker = 0x5A;

}  // namespace qarn
