// Signal values in volts, their codes through each range, and the DAC.
#include <gtest/gtest.h>

#include <cmath>

#include "emulator/dac.h"
#include "emulator/sampler.h"
#include "emulator/signals.h"

namespace qarn::emu {
namespace {

// The rows put full scale at 5, 1.6, 0.5 and 0.16 V for ranges 0 to 3, and the code is volts *
// 2048 / full scale. In range 1, 0.8 V gives 0.8 * 2048 / 1.6 = 1024.
struct CodeCase {
    double volts;
    int range;
    int code;
};

class CodeFromVoltsTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodeFromVoltsTest, RoundsAndClipsLikeA12BitConverter) {
    EXPECT_EQ(CodeFromVolts(GetParam().volts, GetParam().range), GetParam().code);
}

// The codes are not symmetric: -5 V is exactly -2048, but +5 V would be 2048 and clips to 2047.
// The last rows pin rounding to the nearest code on both sides of zero, since truncation would
// turn 0.7 and -0.7 of a code into 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CodeFromVoltsTest,
    ::testing::Values(CodeCase{0.0, 0, 0}, CodeCase{2.5, 0, 1024}, CodeCase{-2.5, 0, -1024},
                      CodeCase{4.99755859375, 0, 2047},  // the last code below full scale
                      CodeCase{5.0, 0, 2047}, CodeCase{7.5, 0, 2047}, CodeCase{-5.0, 0, -2048},
                      CodeCase{-9.0, 0, -2048}, CodeCase{0.8, 1, 1024}, CodeCase{1.6, 1, 2047},
                      CodeCase{-1.6, 1, -2048}, CodeCase{0.25, 2, 1024}, CodeCase{-0.6, 2, -2048},
                      CodeCase{0.08, 3, 1024}, CodeCase{-0.16, 3, -2048},
                      CodeCase{0.0001, 3, 1},            // 1.28 codes
                      CodeCase{0.3 * 5.0 / 2048, 0, 0},  // 0.3 of a code
                      CodeCase{0.7 * 5.0 / 2048, 0, 1}, CodeCase{-0.7 * 5.0 / 2048, 0, -1}));

Signal Parse(const char *text) {
    Signal signal;
    // A text that does not parse fails the test but does not stop it, and the signal is returned
    // as it stands.
    EXPECT_TRUE(ParseSignal(text, signal, nullptr)) << text;
    return signal;
}

// The field dacVolts matters to signals with a dac term; the other rows pass 0.
struct VoltsCase {
    const char *signal;
    double seconds;
    double dacVolts;
    double volts;
};

class SignalVoltsTest : public ::testing::TestWithParam<VoltsCase> {};

TEST_P(SignalVoltsTest, IsTheSumOfItsTermsAtThatInstant) {
    // The tolerance is needed because times such as 0.00025 and the sine have no exact binary
    // value.
    EXPECT_NEAR(
        SignalVolts(Parse(GetParam().signal), 0, GetParam().seconds, GetParam().dacVolts, 0),
        GetParam().volts, 1e-9);
}

// A sine at 1000 Hz has turned a quarter period after 0.00025 s and stands at its peak. The square
// at 500 Hz has a 2 ms period, so 0.0011 s lies in its negative half. The triangle at 100 Hz
// starts at 0, peaks after 2.5 ms, is halfway at 1.25 ms and lowest at 7.5 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, SignalVoltsTest,
    ::testing::Values(
        VoltsCase{"dc:1.25", 3.0, 0, 1.25},
        VoltsCase{"sine:1000:2", 0.00025, 0, 2.0},  // a quarter period
        VoltsCase{"sine:1000:2", 0.00075, 0, -2.0}, VoltsCase{"sine:1000:2:90", 0.0, 0, 2.0},
        VoltsCase{"sine:250:1+dc:0.5", 0.001, 0, 1.5}, VoltsCase{"square:500:1.5", 0.0001, 0, 1.5},
        VoltsCase{"square:500:1.5", 0.0011, 0, -1.5}, VoltsCase{"triangle:100:3", 0.0, 0, 0.0},
        VoltsCase{"triangle:100:3", 0.0025, 0, 3.0}, VoltsCase{"triangle:100:3", 0.00125, 0, 1.5},
        VoltsCase{"triangle:100:3", 0.0075, 0, -3.0}, VoltsCase{"dac", 1.0, -1.25, -1.25},
        VoltsCase{"dac+dc:0.5", 1.0, 2.0, 2.5}));

TEST(NoiseTest, IsRepeatableAndHasTheGivenRms) {
    const Signal noise = Parse("noise:0.05");
    // The time differs but the value must not: noise follows from the second and last arguments,
    // and changing either one gives another value.
    EXPECT_EQ(SignalVolts(noise, 5, 0.0, 0, 12345), SignalVolts(noise, 5, 9.0, 0, 12345));
    EXPECT_NE(SignalVolts(noise, 5, 0.0, 0, 12345), SignalVolts(noise, 5, 0.0, 0, 12346));
    EXPECT_NE(SignalVolts(noise, 5, 0.0, 0, 12345), SignalVolts(noise, 4, 0.0, 0, 12345));
    double sum = 0, squares = 0;
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i) {
        // The last argument advances by 200 a step, so the statistics are taken over spaced
        // values, not neighbours.
        double v = SignalVolts(noise, 5, 0.0, 0, static_cast<std::uint64_t>(i) * 200);
        sum += v;
        squares += v * v;
    }
    // A seeded run: a mean within 4 standard errors of 0, an RMS within 2 %.
    EXPECT_NEAR(sum / kCount, 0.0, 4 * 0.05 / std::sqrt(kCount));
    // The allowed 0.001 is 2 % of 0.05.
    EXPECT_NEAR(std::sqrt(squares / kCount), 0.05, 0.001);
}

TEST(CounterTest, CountsFramesAcrossTheWholeCodeRange) {
    // The code is the frame count modulo 4096, less 2048, so frame 4096 starts again at the
    // bottom.
    EXPECT_EQ(CounterCode(0), -2048);
    EXPECT_EQ(CounterCode(2048), 0);
    EXPECT_EQ(CounterCode(4095), 2047);
    EXPECT_EQ(CounterCode(4096), -2048);
}

TEST(DacTest, CodesBecomeVoltsClippedToFive) {
    // Exact comparison works here because code * 5 / 2048 has an exact binary value.
    EXPECT_EQ(DacVolts(0), 0.0);
    EXPECT_EQ(DacVolts(1024), 2.5);
    EXPECT_EQ(DacVolts(-2048), -5.0);
    EXPECT_EQ(DacVolts(2047), 2047 * 5.0 / 2048);
    // Codes may be any 16-bit value: 30000 would be about 73 V and is held at 5 V, slightly above
    // what code 2047 gives.
    EXPECT_EQ(DacVolts(30000), 5.0);
    EXPECT_EQ(DacVolts(-32768), -5.0);
}

TEST(DacTest, HistoryAnswersWithTheValueOfEachInstant) {
    DacHistory history;
    EXPECT_EQ(history.At(100), 0.0);  // power-on
    history.Set(1000, 1.0);
    history.Set(2000, -2.0);
    // Asking about an earlier instant after later writes still gives the value of that time, here
    // the 0 from before the first write.
    EXPECT_EQ(history.At(999), 0.0);
    EXPECT_EQ(history.At(1000), 1.0);
    EXPECT_EQ(history.At(1999), 1.0);
    EXPECT_EQ(history.At(5000), -2.0);
    history.Set(2000, 3.0);  // a second write at the same instant replaces the first
    EXPECT_EQ(history.At(2000), 3.0);
}

// A channel word is the input number plus 64 times the range, so 3 + 64 * 3 picks input 3 in range
// 3.
TEST(SamplerTest, ReadsEachInputThroughTheRangeOfItsChannelWord) {
    std::array<Signal, kChannels> signals;
    signals[0] = Parse("dc:0.1");
    signals[3] = Parse("counter");
    signals[7] = Parse("dac");
    DacHistory dac;
    dac.Set(500, 2.5);
    Sampler sampler(signals, dac, 0);
    // 0.1 * 2048 / 5 = 40.96, which rounds to 41.
    EXPECT_EQ(sampler.Code(0 + 64 * 0, 1000.0, 0, 0), 41);        // 0.1 V of 5 V
    EXPECT_EQ(sampler.Code(0 + 64 * 3, 1000.0, 0, 0), 1280);      // 0.1 V of 0.16 V
    // Frame 4097 is 1 modulo 4096, hence -2048 + 1.
    EXPECT_EQ(sampler.Code(3 + 64 * 3, 1000.0, 4097, 0), -2047);  // the range does not matter
    // The second argument is on the same time scale as the DAC history, whose value was set at
    // 500.
    EXPECT_EQ(sampler.Code(7, 400.0, 0, 0), 0);                   // before the DAC was set
    EXPECT_EQ(sampler.Code(7, 600.0, 0, 0), 1024);
    // 2.5 * 2048 / 1.6 = 3200, beyond the top code.
    EXPECT_EQ(sampler.Code(7 + 64 * 1, 600.0, 0, 0), 2047);  // 2.5 V clips on 1.6 V
}

}  // namespace
}  // namespace qarn::emu
