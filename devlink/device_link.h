// The device link: what a USB driver carries between a handle and the module, over a
// Unix stream socket. Shared by both ends (the kernel layer and the emulator).
// The framing is described in docs/device-link.md; keep the two in step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qarn::devlink {

constexpr std::uint32_t kMagic = 0x4B4C4451u;  // "QDLK" in the byte order on the wire
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderSize = 24;
// Larger than any request the program makes (16,384 bytes per streamed block), small
// enough that a damaged length cannot make a peer allocate without bound.
constexpr std::uint32_t kMaxPayload = 1u << 24;

enum class MessageType : std::uint16_t {
    // Host to module.
    Control = 1,  // a: control code; b: input bytes; payload: the input bytes, then the
                  // output buffer as the caller holds it (its size: length - b)
    Read = 2,     // a: bytes wanted; no payload
    Write = 3,    // payload: the bytes to write
    Cancel = 4,   // drop everything pending on this connection; id 0; never answered
    // Module to host.
    Completion = 0x81,  // id: the request's; a: status (0 success, else an error number
                        // of kernel.h); b: bytes transferred; payload: the bytes for the
                        // caller's buffer (at most its size; empty for writes)
};

// Every field little-endian on the wire, in this order.
struct Header {
    std::uint32_t magic = kMagic;
    std::uint16_t type = 0;
    std::uint16_t version = kVersion;
    std::uint32_t id = 0;  // chosen by the host, nonzero, unique among its pending requests
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t length = 0;  // payload bytes after the header
};

void EncodeHeader(const Header &header, std::uint8_t out[kHeaderSize]);

// Checks magic, version, type, the payload limit and the per-type rules above. On
// failure it says why; a peer that sends such a header is dropped.
bool DecodeHeader(const std::uint8_t in[kHeaderSize], Header &header, std::string *why);

// What a completion must carry of the bytes it reports as transferred.
enum class CompletionPayload {
    None,       // a write: the module took the bytes, nothing comes back
    All,        // a read, or a command whose data stage flows to the host: every byte
    NoneOrAll,  // any other control request: its data stage went to the module
};

// The rule of a control request, from its code and input: a CTL_DEVICE_REQUEST whose
// record says the data stage flows to the host must bring that data.
CompletionPayload ControlPayload(std::uint32_t code, const void *input, std::uint32_t inputSize);

// A completion must not claim more than the request asked for, and must bring what
// it claims to bring: a peer that reports bytes it never sends is broken, not short.
bool CompletionFits(const Header &completion, std::uint32_t requestedBytes,
                    CompletionPayload payload, std::string *why);

}  // namespace qarn::devlink
