// The stream on the module's clock, driven with chosen times: pacing, overflow, stop,
// the start conditions and the DAC seen by samples of past instants.
#include <gtest/gtest.h>

#include <vector>

#include "devlink/completion_status.h"
#include "emulator/adc_adjust.h"
#include "emulator/in_pipe.h"
#include "emulator/stream.h"

namespace qarn::emu {
namespace {

constexpr std::int64_t kT0 = 5'000'000'000;  // the start instant
constexpr std::int64_t kMs = 1'000'000;

class StreamTest : public ::testing::Test {
  protected:
    static std::array<Signal, kChannels> Signals() {
        std::array<Signal, kChannels> signals;
        ParseSignal("counter", signals[0], nullptr);
        ParseSignal("dc:1.0", signals[1], nullptr);
        ParseSignal("sine:100:1", signals[2], nullptr);
        ParseSignal("dac", signals[7], nullptr);
        return signals;
    }

    // An adjusted block of this table at this rate, with an optional start condition.
    static ADC_PARS_QARN Pars(std::vector<std::uint16_t> table, double rateKhz = 120.0) {
        ADC_PARS_QARN asked = PowerOnPars(), pars{};
        asked.ChannelsQuantity = static_cast<std::uint16_t>(table.size());
        std::copy(table.begin(), table.end(), asked.ControlTable);
        asked.AdcRate = rateKhz;
        EXPECT_TRUE(AdjustAdcPars(asked, pars, nullptr));
        return pars;
    }

    std::vector<std::int16_t> Take(Stream &stream, std::uint64_t count) {
        std::vector<std::uint8_t> bytes(2 * count);
        stream.Take(count, bytes.data());
        std::vector<std::int16_t> codes(count);
        for (std::size_t i = 0; i < count; ++i)
            codes[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return codes;
    }

    DacHistory dac_;
    Sampler sampler_{Signals(), dac_, 0};
};

// A table of counters alone takes a path of its own: its codes across reads of any size,
// over the counter's period and back, one entry or several.
TEST_F(StreamTest, ACounterOnlyTableGivesTheCounterAcrossReadsOfAnySize) {
    const std::vector<std::uint16_t> tables[] = {{0}, {0, 0, 0}};
    const std::uint64_t reads[] = {1, 4094, 3, 5000, 8192, 7};
    for (const auto &table : tables) {
        Stream stream(sampler_, true);
        stream.Start(Pars(table), 0, kT0);
        std::uint64_t sample = 0;
        for (std::uint64_t count : reads) {
            const auto codes = Take(stream, count);
            for (std::uint64_t i = 0; i < count; ++i, ++sample)
                ASSERT_EQ(codes[i], CounterCode(sample / table.size()))
                    << table.size() << " entries, sample " << sample;
        }
    }
}

TEST_F(StreamTest, OwesWhatTheClockHasConvertedAndNoMore) {
    Stream stream(sampler_, false);
    stream.Start(Pars({0, 1}), 0, kT0);  // 120 kHz: a frame of two every 400 ticks
    stream.Advance(kT0, 0);
    EXPECT_EQ(stream.Available(), 1u);
    stream.Advance(kT0 + kMs, 0);  // 24000 ticks: 60 frames and the first entry of the next
    EXPECT_EQ(stream.Available(), 121u);

    const std::int64_t due = *stream.DueNs(2000);
    EXPECT_EQ(due, kT0 + NsAtTick(999 * 400 + 200));  // the second entry of frame 999
    stream.Advance(due - 1, 0);
    EXPECT_EQ(stream.Available(), 1999u);
    stream.Advance(due, 0);
    EXPECT_EQ(stream.Available(), 2000u);

    const auto codes = Take(stream, 2000);
    for (std::size_t f = 0; f < 1000; ++f) {
        ASSERT_EQ(codes[2 * f], CounterCode(f)) << f;
        ASSERT_EQ(codes[2 * f + 1], 410) << f;  // 1.0 V of 5 V
    }
    EXPECT_EQ(stream.Available(), 0u);
    EXPECT_EQ(*stream.DueNs(2), kT0 + NsAtTick(1000 * 400 + 200));
}

TEST_F(StreamTest, OverflowLosesTheOldestWholeFramesBeyondFifoAndQueuedReads) {
    Stream stream(sampler_, false);
    stream.Start(Pars({1, 0}), 0, kT0);
    const std::uint64_t pending = 8192;
    StreamEvents e = stream.Advance(kT0 + 1000 * kMs, pending);  // 60000 frames, 120001 samples
    const std::uint64_t capacity = kFifoSamples + pending;
    EXPECT_EQ(e.lost, (120001 - capacity + 1) / 2 * 2);
    EXPECT_EQ(stream.lostTotal(), e.lost);
    EXPECT_LE(stream.Available(), capacity);
    // The counter column shows the jump, and the columns stay in order.
    const auto codes = Take(stream, 4);
    EXPECT_EQ(codes[0], 410);
    EXPECT_EQ(codes[1], CounterCode(e.lost / 2));
    EXPECT_EQ(codes[3], CounterCode(e.lost / 2 + 1));
    // Nothing more is lost while the queue keeps up.
    EXPECT_EQ(stream.Advance(kT0 + 1000 * kMs, pending).lost, 0u);
}

TEST_F(StreamTest, TheReadAfterAnOverflowReportsTheLossInsteadOfSamples) {
    Stream stream(sampler_, false);
    InPipe pipe;
    std::vector<std::uint8_t> scratch;
    stream.Start(Pars({1, 0}), 0, kT0);
    // 60000 frames and one entry owed: the oldest whole frames beyond the FIFO go.
    const std::uint64_t lost = stream.Advance(kT0 + 1000 * kMs, 0).lost;
    ASSERT_EQ(lost, 54466u);

    pipe.Queue({1, 7, 16});
    pipe.Queue({1, 8, 16});
    const auto report = pipe.ServeHead(stream, scratch);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->read.id, 7u);
    EXPECT_EQ(report->status, devlink::kStatusDataOverrun);
    ASSERT_EQ(report->bytes, 4u);
    // The whole frames the FIFO held go with the report, and the count says so.
    EXPECT_EQ(report->flushed, 65534u);
    EXPECT_EQ(scratch[0] | scratch[1] << 8 | scratch[2] << 16 | scratch[3] << 24, 120000);
    EXPECT_EQ(stream.lostTotal(), 120000u);
    // The next read gets the frames after the report, in channel order, and the loss
    // is not told twice.
    EXPECT_FALSE(pipe.ServeHead(stream, scratch));
    stream.Advance(kT0 + 1000 * kMs + 100'000, 8);  // 12 more conversions
    const auto next = pipe.ServeHead(stream, scratch);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 0u);
    EXPECT_EQ(next->bytes, 16u);
    EXPECT_EQ(static_cast<std::int16_t>(scratch[0] | scratch[1] << 8), 410);
    EXPECT_EQ(static_cast<std::int16_t>(scratch[2] | scratch[3] << 8), CounterCode(60000));
}

TEST_F(StreamTest, ALossIsNotToldAfterAStopOrAClearedFifo) {
    for (bool stop : {true, false}) {
        Stream stream(sampler_, false);
        InPipe pipe;
        std::vector<std::uint8_t> scratch;
        stream.Start(Pars({0}), 0, kT0);
        ASSERT_GT(stream.Advance(kT0 + 1000 * kMs, 0).lost, 0u);
        if (stop) {
            stream.Stop();
            stream.Start(Pars({0}), 0, kT0 + 1000 * kMs);
        } else {
            stream.ClearFifo();
        }
        stream.Advance(kT0 + 1001 * kMs, 2);
        pipe.Queue({1, 7, 4});
        const auto served = pipe.ServeHead(stream, scratch);
        ASSERT_TRUE(served) << (stop ? "stop" : "clear");
        EXPECT_EQ(served->status, 0u) << (stop ? "stop" : "clear");
    }
}

TEST_F(StreamTest, StopDropsWhatWasNotReadAndAStartBeginsAgain) {
    Stream stream(sampler_, false);
    stream.Start(Pars({0}), 0, kT0);
    stream.Advance(kT0 + kMs, 0);
    ASSERT_EQ(stream.Available(), 121u);
    stream.Stop();
    stream.Advance(kT0 + 50 * kMs, 0);
    EXPECT_EQ(stream.Available(), 0u);
    EXPECT_FALSE(stream.DueNs(200));
    stream.Start(Pars({0}), 0, kT0 + 60 * kMs);
    stream.Advance(kT0 + 60 * kMs, 0);
    EXPECT_EQ(stream.Available(), 1u);
    EXPECT_EQ(Take(stream, 1)[0], CounterCode(0));
}

TEST_F(StreamTest, ClearingTheFifoDropsWhatWasWaiting) {
    Stream stream(sampler_, false);
    stream.Start(Pars({0}), 0, kT0);
    stream.Advance(kT0 + kMs, 0);
    stream.ClearFifo();
    EXPECT_EQ(stream.Available(), 0u);
    stream.Advance(kT0 + kMs + 20'000, 0);  // two more conversions
    EXPECT_EQ(Take(stream, 1)[0], CounterCode(121));
}

TEST_F(StreamTest, UnpacedStreamsGiveEverythingAtOnce) {
    Stream stream(sampler_, true);
    stream.Start(Pars({0, 0}), 0, kT0);
    stream.Advance(kT0, 0);
    EXPECT_FALSE(stream.DueNs(1'000'000));
    EXPECT_GE(stream.Available(), 1'000'000u);
    const auto codes = Take(stream, 10000);
    EXPECT_EQ(codes[9999], CounterCode(4999));
    stream.Stop();
    EXPECT_EQ(stream.Available(), 0u);
}

TEST_F(StreamTest, DigitalConditionHoldsTheStreamUntilTheLinesMatch) {
    ADC_PARS_QARN pars = Pars({0});
    pars.InputMode = 1;
    pars.SynchroAdPorog = 0x05;
    pars.SynchroAdChannel = 0;  // all masked lines high
    Stream stream(sampler_, false);
    EXPECT_FALSE(stream.Start(pars, 0x04, kT0).triggered);
    stream.Advance(kT0 + 10 * kMs, 0);
    EXPECT_EQ(stream.state(), StreamState::Armed);
    EXPECT_EQ(stream.Available(), 0u);
    EXPECT_FALSE(stream.InputsChanged(0x01, kT0 + 20 * kMs).triggered);
    EXPECT_TRUE(stream.InputsChanged(0x05, kT0 + 30 * kMs).triggered);
    stream.Advance(kT0 + 30 * kMs, 0);
    EXPECT_EQ(stream.Available(), 1u);
    EXPECT_EQ(Take(stream, 1)[0], CounterCode(0));

    pars.SynchroAdPorog = 0;  // an empty mask is met at once
    EXPECT_TRUE(stream.Start(pars, 0x00, kT0).triggered);
}

TEST_F(StreamTest, AnalogueCrossingStartsTheStreamAtTheTriggerInstant) {
    // Channel 2 rises through 0.5 V at 1/1200 s after the arming; threshold 0.5 V of 5 V.
    ADC_PARS_QARN pars = Pars({2, 0});
    pars.InputMode = 3;
    pars.SynchroAdChannel = 2;
    pars.SynchroAdType = 1;
    pars.SynchroAdMode = 1;
    pars.SynchroAdPorog = 205;
    Stream stream(sampler_, false);
    const std::int64_t arm = 1'000'000'000;  // sine phase 0 at whole seconds
    EXPECT_FALSE(stream.Start(pars, 0, arm).triggered);
    EXPECT_FALSE(stream.Advance(arm + kMs / 2, 0).triggered);
    EXPECT_EQ(*stream.NextCheckNs(arm + kMs / 2), arm + kMs / 2 + kMs);
    EXPECT_TRUE(stream.Advance(arm + 2 * kMs, 0).triggered);
    EXPECT_FALSE(stream.NextCheckNs(arm + 2 * kMs));
    // Frame 0 lies on the frame grid just past the crossing; later frames follow it.
    const std::int64_t first = *stream.DueNs(1);
    EXPECT_GE(first, arm + 833'333);
    EXPECT_LT(first, arm + 833'333 + 2 * 16'667);
    EXPECT_EQ(TicksAtNs(first - arm) % 400, 0) << "not on the frame grid of the arming";
    ASSERT_GE(stream.Available(), 2u);
    const auto codes = Take(stream, 2);
    EXPECT_GE(codes[0], 206);
    EXPECT_LE(codes[0], 210);
    EXPECT_EQ(codes[1], CounterCode(0));
}

TEST_F(StreamTest, AnalogueLevelBelowTheThreshold) {
    ADC_PARS_QARN pars = Pars({2});
    pars.InputMode = 3;
    pars.SynchroAdChannel = 2 + 64 * 1;  // through the 1.6 V range
    pars.SynchroAdType = 0;
    pars.SynchroAdMode = 0;
    pars.SynchroAdPorog = -100;
    Stream stream(sampler_, false);
    const std::int64_t arm = 1'000'000'000;
    stream.Start(pars, 0, arm);
    EXPECT_FALSE(stream.Advance(arm + 5 * kMs, 0).triggered);  // still above until the dip
    EXPECT_TRUE(stream.Advance(arm + 6 * kMs, 0).triggered);
    const std::int64_t first = *stream.DueNs(1);
    // sin below -100 / 2048 * 1.6 V: just after half a period.
    EXPECT_GT(first, arm + 5 * kMs);
    EXPECT_LT(first, arm + 5 * kMs + kMs / 5);
}

TEST_F(StreamTest, SamplesOfPastInstantsSeeTheDacValueOfTheirOwnInstant) {
    Stream stream(sampler_, false);
    stream.Start(Pars({7}), 0, kT0);
    dac_.Set(kT0 + kMs, DacVolts(1024));
    stream.Advance(kT0 + 2 * kMs, 0);
    const auto codes = Take(stream, static_cast<std::uint64_t>(stream.Available()));
    ASSERT_EQ(codes.size(), 241u);
    EXPECT_EQ(codes[119], 0);     // 0.99 ms
    EXPECT_EQ(codes[120], 1024);  // 1.00 ms
    EXPECT_EQ(codes[240], 1024);
}

TEST_F(StreamTest, SingleSampleFramesCountFromTheStart) {
    Stream stream(sampler_, false);
    EXPECT_EQ(stream.FrameAt(kT0), 0u);
    stream.Start(Pars({0, 1}), 0, kT0);
    EXPECT_EQ(stream.FrameAt(kT0 + kMs), 60u);
}

}  // namespace
}  // namespace qarn::emu
