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

// A completion must not claim more than the request asked for.
bool CompletionFits(const Header &completion, std::uint32_t requestedBytes, std::string *why);

}  // namespace qarn::devlink
