// Arbitrary bytes as the settings file: whatever they hold, no value that the rest of
// the program uses as an index or a size leaves its range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/capacities.h"
#include "formats/settings_format.h"

namespace {

bool InRange(int v, int low, int high) {
    return v >= low && v <= high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The program's start values, which a field the bytes do not hold keeps.
    SettingsRecord r;
    r.NPoints = 1000;
    r.RatekHz = 120.0;
    ParseSettings(data, size, r);
    bool ok = InRange(r.GraphType, 0, 2) && InRange(r.ChannelAd, 0, 7) &&
              InRange(r.SoftChannel, 0, 7) && InRange(r.SynchroAdChannel, 0, 7) &&
              InRange(r.ChannelGain, 0, 3) && InRange(r.SynchroAdGain, 0, 3) &&
              InRange(r.NPoints, 1, kDataDoubleCapacity) && std::isfinite(r.RatekHz) &&
              r.RatekHz > 0.0 && std::isfinite(r.InterKadrDelay) && std::isfinite(r.SynchroAdPorog);
    for (int gain : r.ChannelArrayGain) ok = ok && InRange(gain, 0, 3);
    if (!ok) std::abort();
    return 0;
}
