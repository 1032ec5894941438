// The module's clock arithmetic. Every instant of a stream is a whole number of ticks
// of the 24 MHz ADC clock from the stream's start, so the samples owed at any moment
// are computed from the elapsed time, never summed period by period.
#pragma once

#include <cstdint>

namespace qarn::emu {

constexpr std::int64_t kClockHz = 24'000'000;
// Samples the module holds beyond the reads the host has queued.
constexpr std::uint64_t kFifoSamples = 65'536;

// 24 MHz is exactly 3 ticks per 125 ns. Rounded down, for times not before the origin.
constexpr std::int64_t TicksAtNs(std::int64_t ns) {
    return ns < 0 ? -1 : ns / 125 * 3 + ns % 125 * 3 / 125;
}
// The first whole nanosecond at or after a tick.
constexpr std::int64_t NsAtTick(std::int64_t tick) {
    return tick / 3 * 125 + (tick % 3 * 125 + 2) / 3;
}

struct FrameGrid {
    std::uint32_t entries = 1;       // samples per frame (ChannelsQuantity)
    std::uint32_t divider = 200;     // clock ticks per conversion
    std::uint32_t delayPeriods = 0;  // pause between frames, in conversions

    std::int64_t FrameTicks() const {
        return (std::int64_t{entries} + delayPeriods) * std::int64_t{divider};
    }
    // Entry k of frame f is converted at f * FrameTicks + k * divider.
    std::int64_t SampleTick(std::uint64_t index) const;
    // Samples converted at or before `tick` (0 before the start).
    std::uint64_t OwedAt(std::int64_t tick) const;
};

// When more is owed than the FIFO and the queued reads hold, the oldest samples are
// lost: `delivered` skips past them, in whole frames so the channel order stays
// intact. Returns how many were lost.
std::uint64_t SkipOverflow(std::uint64_t owed, std::uint64_t &delivered, std::uint64_t capacity,
                           std::uint64_t frame);

}  // namespace qarn::emu
