// Device-link headers as a peer could send them: decoding must never crash, and what
// it accepts must encode back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devlink/device_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < qarn::devlink::kHeaderSize) return 0;
    qarn::devlink::Header header;
    std::string why;
    if (!qarn::devlink::DecodeHeader(data, header, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    std::uint8_t again[qarn::devlink::kHeaderSize];
    qarn::devlink::EncodeHeader(header, again);
    if (std::memcmp(again, data, qarn::devlink::kHeaderSize) != 0) std::abort();

    // Bytes after the header name the size of the request it would complete, and
    // what that request wants brought of the bytes reported.
    std::uint32_t requested = 0;
    const std::size_t extra = size - qarn::devlink::kHeaderSize;
    std::memcpy(&requested, data + qarn::devlink::kHeaderSize, extra < 4 ? extra : 4);
    const auto rule = static_cast<qarn::devlink::CompletionPayload>(
        extra > 4 ? data[qarn::devlink::kHeaderSize + 4] % 3 : 1);
    if (!qarn::devlink::CompletionFits(header, requested, rule, &why)) return 0;
    if (header.b > requested || header.length > requested) std::abort();
    const bool carried = rule == qarn::devlink::CompletionPayload::None ? header.length == 0
                         : rule == qarn::devlink::CompletionPayload::All
                             ? header.length == header.b
                             : header.length == 0 || header.length == header.b;
    if (!carried) std::abort();
    return 0;
}
