// The status numbers a completion carries on the device link. Both ends agree on them:
// the module sends them, the kernel layer hands them on as its own error numbers
// (GetLastError), which have the same values.
#pragma once

#include <cstdint>

namespace qarn::devlink {

constexpr std::uint32_t kStatusSuccess = 0;
constexpr std::uint32_t kStatusGenFailure = 31;         // a transfer the module could not do
constexpr std::uint32_t kStatusNotSupported = 50;       // a command the module does not know
constexpr std::uint32_t kStatusInvalidParameter = 87;   // a request or parameters refused
constexpr std::uint32_t kStatusOperationAborted = 995;  // cancelled before it completed
// A stream read that finds samples lost before it (the module's FIFO overflowed while
// nothing was read): it takes no samples and carries the count lost since the read
// before, little-endian, in 4 bytes (a 2-byte read: 2 bytes, at most 65535). What the
// FIFO held goes with it, so the reads after it start afresh.
constexpr std::uint32_t kStatusDataOverrun = 1117;
// Never on the wire: the kernel layer's mark of a request still in flight.
constexpr std::uint32_t kStatusPending = 0x103;

}  // namespace qarn::devlink
