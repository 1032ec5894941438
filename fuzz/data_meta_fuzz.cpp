// Arbitrary bytes as the metadata beside a data file: refused, or read into values the
// program can use (rates positive and finite, texts bounded), which written again and
// read back give the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/data_meta.h"

namespace {

DataBlockHeader Block() {
    DataBlockHeader h;
    h.on = 1;
    h.channels = 2;
    h.points = 1000;
    h.channelOn[0] = h.channelOn[2] = 1;
    h.gain[2] = 1;
    return h;
}

bool Usable(const std::optional<double> &rate) {
    return !rate || (std::isfinite(*rate) && *rate >= 0.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const DataBlockHeader header = Block();
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    DataFileMeta meta;
    std::string why;
    if (!ParseDataMeta(text, header, meta, why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if ((meta.frameRateKhz && !(*meta.frameRateKhz > 0.0)) ||
        (meta.adcRateKhz && !(*meta.adcRateKhz > 0.0)) || !Usable(meta.frameRateKhz) ||
        !Usable(meta.adcRateKhz) || !Usable(meta.interFrameDelayMs) || meta.module.size() > 256 ||
        meta.program.size() > 256 || meta.acquiredAt.size() > 256)
        std::abort();
    DataFileMeta again;
    if (!ParseDataMeta(EncodeDataMeta(meta, header, "fuzz.dat"), header, again, why) ||
        !(again == meta))
        std::abort();
    return 0;
}
