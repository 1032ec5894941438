/*
 * Converts DAC codes to volts and keeps timed changes so that the value at a past instant can be
 * found by binary search.
 */
#include "emulator/dac.h"

#include <algorithm>

namespace qarn::emu {

double DacVolts(std::int16_t code) {
    return std::clamp(code * 5.0 / 2048.0, -5.0, 5.0);
}

// Changes at or after ns are dropped first, which keeps the times strictly ascending as At
// requires.
void DacHistory::Set(std::int64_t ns, double volts) {
    while (!changes_.empty() && changes_.back().first >= ns) changes_.pop_back();
    changes_.emplace_back(ns, volts);
    if (changes_.size() > kKept) changes_.pop_front();
}

double DacHistory::At(std::int64_t ns) const {
    // Finds the first change later than ns; the one before it is in force. With changes at 100 and
    // 200, both 100 and 150 give the first value.
    auto after = std::upper_bound(changes_.begin(), changes_.end(), ns,
                                  [](std::int64_t t, const auto &c) { return t < c.first; });
    if (after == changes_.begin()) {
        // Before every change kept: the power-on 0 V, or the oldest value still known.
        return changes_.size() < kKept ? 0.0 : changes_.front().second;
    }
    return std::prev(after)->second;
}

}  // namespace qarn::emu
