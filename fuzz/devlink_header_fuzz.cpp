// Device-link headers as a peer could send them: decoding must never crash, and what
// it accepts must encode back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/device_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < devlink::kHeaderSize) return 0;
    devlink::Header header;
    std::string why;
    if (!devlink::DecodeHeader(data, header, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    std::uint8_t again[devlink::kHeaderSize];
    devlink::EncodeHeader(header, again);
    if (std::memcmp(again, data, devlink::kHeaderSize) != 0) std::abort();

    // Bytes after the header name the size of the request it would complete.
    std::uint32_t requested = 0;
    const std::size_t extra = size - devlink::kHeaderSize;
    std::memcpy(&requested, data + devlink::kHeaderSize, extra < 4 ? extra : 4);
    if (devlink::CompletionFits(header, requested, &why) &&
        (header.b > requested || header.length > requested))
        std::abort();
    return 0;
}
