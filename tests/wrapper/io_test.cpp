// Single samples through each range, the DAC and the digital lines, looped back.
#include <cmath>

#include "tests/wrapper/wrapper_fixture.h"

namespace wrappertest {
namespace {

// Steady levels near and beyond full scale on channels 0 to 6.
const std::vector<std::string> kLevels = {
    "--signal", "0:dc:4.99",  "--signal", "1:dc:-1.55", "--signal", "2:dc:0.3",
    "--signal", "3:dc:-0.15", "--signal", "4:dc:7.5",   "--signal", "5:dc:-0.6",
    "--signal", "6:dc:0.0001"};

struct SampleCase {
    int channel;
    // Ranges 0 to 3 have full scales of 5.0, 1.6, 0.5 and 0.16 V.
    int range;
    int code;  // round(volts / full scale * 2048), clipped to -2048..2047
};

void PrintTo(const SampleCase &c, std::ostream *os) {
    *os << "channel " << c.channel << ", range " << c.range;
}

class SampleTest : public ModuleTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleTest, CodeThroughTheRange) {
    Start(kLevels);
    // No 12-bit code can be 12345, so a call that reports success without storing a sample is
    // caught.
    std::int16_t code = 12345;
    // The word is built like a control table entry: channel 3 in range 3 is 3 + 192 = 195.
    ASSERT_NE(WQarnADC_SAMPLE(module, &code, WORD(GetParam().channel + 64 * GetParam().range)), 0);
    EXPECT_EQ(code, GetParam().code);
}

// Channels 0, 1, 2 and 5 are read through more than one range, so a range that was ignored would
// give the same code twice and fail. The clipped cases cover both ends, which differ by one: 2047
// above and -2048 below.
INSTANTIATE_TEST_SUITE_P(
    Levels, SampleTest,
    ::testing::Values(SampleCase{0, 0, 2044},   // 4.99 / 5.0 * 2048 = 2043.9
                      SampleCase{0, 1, 2047},   // beyond 1.6 V: clipped
                      SampleCase{1, 0, -635},   // -634.9
                      SampleCase{1, 1, -1984},  // -1.55 / 1.6 * 2048
                      SampleCase{1, 2, -2048},  // beyond -0.5 V: clipped
                      SampleCase{2, 2, 1229},   // 0.3 / 0.5 * 2048 = 1228.8
                      SampleCase{2, 3, 2047},
                      SampleCase{3, 3, -1920},  // -0.15 / 0.16 * 2048
                      SampleCase{4, 0, 2047},   // 7.5 V is beyond every range
                      SampleCase{5, 2, -2048},
                      SampleCase{5, 1, -768},   // -0.6 / 1.6 * 2048
                      SampleCase{6, 3, 1}));    // 1.28 codes at 0.16 V

using IoTest = ModuleTest;

TEST_F(IoTest, SampleOfAnUnknownChannelIsRefused) {
    Start();
    std::int16_t code = 5;
    // Channels end at 7, so 8 is the first number past them. The marker 5 must survive the
    // refusal.
    EXPECT_EQ(WQarnADC_SAMPLE(module, &code, 8), 0);
    EXPECT_EQ(code, 5);
    // Channel 0 is valid, which leaves the null pointer as the only reason to refuse.
    EXPECT_EQ(WQarnADC_SAMPLE(module, nullptr, 0), 0);
}

// The expected code is the DAC code scaled by 5.0 over the range's full scale: 200 * 5.0 / 1.6 =
// 625, and -60 * 5.0 / 0.16 = -1875.
struct DacCase {
    std::int16_t dac;
    int range;  // of channel 7, which follows the DAC
    int code;
};

void PrintTo(const DacCase &c, std::ostream *os) { *os << "DAC " << c.dac << ", range " << c.range; }

class DacLoopbackTest : public ModuleTest, public ::testing::WithParamInterface<DacCase> {};

TEST_P(DacLoopbackTest, ChannelSevenFollowsTheDac) {
    Start();
    std::int16_t dac = GetParam().dac;
    // The output has to be set before the sample is taken, since channel 7 shows the level the DAC
    // has at that moment.
    ASSERT_NE(WQarnDAC_SAMPLE(module, &dac, 0), 0);
    std::int16_t code = 0;
    ASSERT_NE(WQarnADC_SAMPLE(module, &code, WORD(7 + 64 * GetParam().range)), 0);
    // DAC code 3000 would be 7.32 V. Held at 5 V it would read as 2048, one more than the ADC can
    // give, hence 2047; at the other end -5 V is exactly -2048.
    EXPECT_EQ(code, GetParam().code);
}

// DAC volts = code * 5.0 / 2048, within +-5 V.
INSTANTIATE_TEST_SUITE_P(Codes, DacLoopbackTest,
                         ::testing::Values(DacCase{1024, 0, 1024},    // 2.5 V
                                           DacCase{-2048, 0, -2048},  // -5 V
                                           DacCase{200, 1, 625},      // 0.48828125 V
                                           DacCase{-60, 3, -1875},    // -0.146484375 V
                                           DacCase{3000, 0, 2047},    // clipped at 5 V
                                           DacCase{-32768, 0, -2048},
                                           DacCase{0, 3, 0}));

TEST_F(IoTest, OnlyDacZeroExists) {
    Start();
    std::int16_t dac = 100;
    // The code 100 is valid, so it is the DAC number 1 that is refused.
    EXPECT_EQ(WQarnDAC_SAMPLE(module, &dac, 1), 0);
    EXPECT_EQ(WQarnDAC_SAMPLE(module, nullptr, 0), 0);
}

struct TtlCase {
    WORD out;
    WORD in;
};

void PrintTo(const TtlCase &c, std::ostream *os) { *os << "out " << c.out; }

class TtlLoopbackTest : public ModuleTest, public ::testing::WithParamInterface<TtlCase> {};

TEST_P(TtlLoopbackTest, InputsFollowTheOutputs) {
    Start({"--loopback-ttl"});
    ASSERT_NE(WQarnTTL_OUT(module, GetParam().out), 0);
    // The upper byte is set beforehand, so a call that stored only the eight lines and left the
    // rest of the word would not match.
    WORD lines = 0xEEEE;
    ASSERT_NE(WQarnTTL_IN(module, &lines), 0);
    EXPECT_EQ(lines, GetParam().in);
}

// Only lines 0 to 7 exist.
INSTANTIATE_TEST_SUITE_P(Words, TtlLoopbackTest,
                         ::testing::Values(TtlCase{0x00A5, 0x00A5}, TtlCase{0x0081, 0x0081},
                                           TtlCase{0x0000, 0x0000}, TtlCase{0x01FF, 0x00FF},
                                           TtlCase{0xFF00, 0x0000}));

// All outputs are driven high, yet the inputs must keep the level given to the emulator: 0x3C, not
// 0xFF.
TEST_F(IoTest, InputsWithoutLoopback) {
    Start({"--ttl-in", "0x3C"});
    ASSERT_NE(WQarnTTL_OUT(module, 0xFF), 0);
    WORD lines = 0;
    ASSERT_NE(WQarnTTL_IN(module, &lines), 0);
    EXPECT_EQ(lines, 0x3C);
    EXPECT_EQ(WQarnTTL_IN(module, nullptr), 0);
}

}  // namespace
}  // namespace wrappertest
