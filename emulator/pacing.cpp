/*
 * Converts between sample numbers and clock ticks in whole numbers, and decides how many samples
 * to give up on overflow.
 */
#include "emulator/pacing.h"

#include <algorithm>

namespace qarn::emu {

std::int64_t FrameGrid::SampleTick(std::uint64_t index) const {
    auto frame = static_cast<std::int64_t>(index / entries);
    auto entry = static_cast<std::int64_t>(index % entries);
    return frame * FrameTicks() + entry * std::int64_t{divider};
}

std::uint64_t FrameGrid::OwedAt(std::int64_t tick) const {
    if (tick < 0) return 0;
    std::int64_t period = FrameTicks();
    auto frames = static_cast<std::uint64_t>(tick / period);
    std::int64_t inFrame = (tick % period) / divider + 1;
    // With 2 entries, divider 200 and 1 delay period, tick 450 gives 450 / 200 + 1 = 3, capped to
    // 2 because the pause converts nothing.
    if (inFrame > entries) inFrame = entries;
    return frames * entries + static_cast<std::uint64_t>(inFrame);
}

std::uint64_t SkipOverflow(std::uint64_t owed, std::uint64_t &delivered, std::uint64_t capacity,
                           std::uint64_t frame) {
    if (owed <= delivered || owed - delivered <= capacity) return 0;
    std::uint64_t excess = owed - delivered - capacity;
    // An excess of 5 with frames of 4 rounds up to 8; the minimum keeps `delivered` from passing
    // `owed`.
    std::uint64_t lost = std::min((excess + frame - 1) / frame * frame, owed - delivered);
    delivered += lost;
    return lost;
}

}  // namespace qarn::emu
