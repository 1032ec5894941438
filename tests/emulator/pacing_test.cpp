// The clock arithmetic: samples owed at given times, and what an overflow loses.
#include <gtest/gtest.h>

#include "emulator/pacing.h"

namespace qarn::emu {
namespace {

// Ticks are rounded down and nanoseconds up. Tick 1 falls at 41.67 ns and is given as 42, the
// first whole nanosecond at which it has passed. Rounding down holds for negative times too: -1 ns
// is tick -1, not 0, so a time before the start never looks like the start.
TEST(ClockTest, NanosecondsAndTicksOf24MHz) {
    EXPECT_EQ(TicksAtNs(0), 0);
    EXPECT_EQ(TicksAtNs(41), 0);  // 0.984 ticks
    EXPECT_EQ(TicksAtNs(42), 1);  // 1.008
    EXPECT_EQ(TicksAtNs(125), 3);
    EXPECT_EQ(TicksAtNs(1'000'000'000), 24'000'000);
    EXPECT_EQ(TicksAtNs(-1), -1);  // before the start
    EXPECT_EQ(NsAtTick(0), 0);
    EXPECT_EQ(NsAtTick(1), 42);
    EXPECT_EQ(NsAtTick(2), 84);
    EXPECT_EQ(NsAtTick(3), 125);
    // Days after the start, nothing has drifted or overflowed.
    const std::int64_t week = 7LL * 24 * 3600 * 1'000'000'000;
    // A week is about 6 x 10^14 ns. Multiplying that directly by 24'000'000 would give 1.45 x
    // 10^22, far beyond 64 bits, so the conversion must not take that way.
    EXPECT_EQ(TicksAtNs(week), 7LL * 24 * 3600 * 24'000'000);
    for (std::int64_t tick = 0; tick < 1000; ++tick) {
        // The two conversions fit together: a tick survives the way there and back, and one
        // nanosecond earlier it is still the tick before.
        ASSERT_EQ(TicksAtNs(NsAtTick(tick)), tick);
        ASSERT_EQ(TicksAtNs(NsAtTick(tick) - 1), tick - 1);
    }
}

struct OwedCase {
    std::int64_t tick;
    std::uint64_t owed;
};

class OwedTest : public ::testing::TestWithParam<OwedCase> {};

// Three entries, 200 ticks each, then a pause of two conversions: 1000 ticks a frame.
const FrameGrid kGrid{3, 200, 2};

TEST_P(OwedTest, CountsTheSamplesConvertedSoFar) {
    EXPECT_EQ(kGrid.OwedAt(GetParam().tick), GetParam().owed);
}

// The first sample is converted at tick 0, so one is owed at once. At 2450, two full frames give 6
// samples, and the 450 ticks left cover the entries at 0, 200 and 400, which makes 9.
INSTANTIATE_TEST_SUITE_P(Table, OwedTest,
                         ::testing::Values(OwedCase{-5, 0}, OwedCase{0, 1}, OwedCase{199, 1},
                                           OwedCase{200, 2}, OwedCase{400, 3},
                                           OwedCase{999, 3},  // the pause
                                           OwedCase{1000, 4}, OwedCase{2450, 9},
                                           OwedCase{1'000'000, 3001}));

TEST(FrameGridTest, SampleInstantsSkewAcrossTheFrameLikeAMultiplexer) {
    EXPECT_EQ(kGrid.FrameTicks(), 1000);
    EXPECT_EQ(kGrid.SampleTick(0), 0);
    EXPECT_EQ(kGrid.SampleTick(2), 400);
    EXPECT_EQ(kGrid.SampleTick(3), 1000);
    // Sample 5 is the third entry of the second frame: 1000 + 2 x 200 = 1400.
    EXPECT_EQ(kGrid.SampleTick(5), 1400);
    for (std::uint64_t i = 1; i < 100; ++i) {
        // Samples are numbered from zero, so at its own tick sample i is the (i + 1)th owed, and
        // one tick earlier it is not yet counted.
        ASSERT_EQ(kGrid.OwedAt(kGrid.SampleTick(i)), i + 1);
        ASSERT_EQ(kGrid.OwedAt(kGrid.SampleTick(i) - 1), i);
    }
}

// `owed` and `delivered` are running totals, so their difference is the backlog that has to fit
// into `capacity`.
struct OverflowCase {
    std::uint64_t owed, delivered, capacity, frame;
    std::uint64_t lost, deliveredAfter;
};

class OverflowTest : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(OverflowTest, LosesTheOldestInWholeFrames) {
    const OverflowCase &c = GetParam();
    std::uint64_t delivered = c.delivered;
    // SkipOverflow returns the loss and moves `delivered` on by the same amount, as if the lost
    // samples had been handed out.
    EXPECT_EQ(SkipOverflow(c.owed, delivered, c.capacity, c.frame), c.lost);
    EXPECT_EQ(delivered, c.deliveredAfter);
}

// The excess is rounded up to whole frames, so the stream resumes at the same entry of a frame.
// With 90 waiting and room for 50, 40 are too many; frames of 3 make that 42, and `delivered` goes
// from 10 to 52. In the last row 54465 becomes 54466 for frames of 2.
INSTANTIATE_TEST_SUITE_P(Table, OverflowTest,
                         ::testing::Values(OverflowCase{100, 10, 90, 1, 0, 10},  // just fits
                                           OverflowCase{100, 10, 50, 1, 40, 50},
                                           OverflowCase{100, 10, 50, 3, 42, 52},  // 14 frames
                                           OverflowCase{100, 100, 0, 1, 0, 100},
                                           OverflowCase{120001, 0, 65536, 2, 54466, 54466}));

}  // namespace
}  // namespace qarn::emu
