// Arbitrary bytes as the settings file: whatever they hold, no value that the rest of
// the program uses as an index or a size leaves its range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/shared_state.h"
#include "storage/settings_layout.h"

namespace {

bool InRange(int v, int low, int high) {
    return v >= low && v <= high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    ParseSettings(data, size);
    bool ok = InRange(GraphType, 0, 2) && InRange(ChannelAd, 0, 7) && InRange(SoftChannel, 0, 7) &&
              InRange(SynchroAdChannel, 0, 7) && InRange(ChannelGain, 0, 3) &&
              InRange(SynchroAdGain, 0, 3) && InRange(NPoints, 1, kDataDoubleCapacity) &&
              std::isfinite(RatekHz) && RatekHz > 0.0 && std::isfinite(InterKadrDelay) &&
              std::isfinite(SynchroAdPorog);
    for (int gain : ChannelArrayGain) ok = ok && InRange(gain, 0, 3);
    if (!ok) std::abort();
    return 0;
}
