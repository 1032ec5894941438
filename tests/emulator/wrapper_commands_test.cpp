// The wrapper's commands over the socket: identify, fill and read back, single
// samples, the DAC and the digital lines.
#include <gtest/gtest.h>

#include <cstring>

#include "devlink/module_commands.h"
#include "platform/kernel/kernel.h"
#include "tests/emulator/raw_client.h"
#include "wrapper/qarn_wrapper.h"

namespace emutest {
namespace {

using testsupport::EmulatorProcess;

// A reply of the wrong size fails the test but still returns, with the block left all zero, since
// a fatal assertion can't be used in a function that returns a value.
ADC_PARS_QARN GetPars(RawClient &client) {
    ADC_PARS_QARN pars{};
    Completion c = client.Call(1, qarn::kCmdGetAdcPars, 0, sizeof pars);
    EXPECT_EQ(c.bytes, sizeof pars);
    if (c.data.size() == sizeof pars) std::memcpy(&pars, c.data.data(), sizeof pars);
    return pars;
}

// The status is left to the caller, because the tests expect refusals as well as successes.
Completion Fill(RawClient &client, const ADC_PARS_QARN &pars) {
    Bytes bytes(sizeof pars);
    std::memcpy(bytes.data(), &pars, sizeof pars);
    return client.Call(0, qarn::kCmdFillAdcPars, 0, 0, bytes);
}

// The word is the input plus 64 times the range. The fallback -9999 lies outside the codes -2048
// to 2047, so a reply of the wrong size can't pass for a sample.
std::int16_t Sample(RawClient &client, std::uint16_t word) {
    Completion c = client.Call(1, qarn::kCmdAdcSample, word, 2);
    EXPECT_EQ(c.status, ERROR_SUCCESS) << word;
    return c.data.size() == 2 ? Codes(c.data)[0] : -9999;
}

TEST(IdentifyTest, NameIsThirtyTwoBytesNulPadded) {
    struct Case {
        std::vector<std::string> args;
        std::string name;
    };
    // The third row shows the name fault winning over --name. The last uses 31 characters, which
    // leaves just one NUL in the 32 bytes.
    for (const Case &c : {Case{{}, "Qarn"}, Case{{"--name", "Modul-7"}, "Modul-7"},
                          Case{{"--name", "A", "--fault", "name:Other"}, "Other"},
                          Case{{"--name", std::string(31, 'x')}, std::string(31, 'x')}}) {
        EmulatorProcess emulator(c.args);
        ASSERT_TRUE(emulator.ready());
        RawClient client(emulator.socketPath());
        Completion got = client.Call(1, qarn::kCmdGetName, 0, 32);
        ASSERT_EQ(got.bytes, 32u);
        Bytes expected(32, 0);
        std::memcpy(expected.data(), c.name.data(), c.name.size());
        EXPECT_EQ(got.data, expected) << c.name;
    }
}

TEST(ParametersTest, FillIsRoundedReadBackAndARefusalKeepsTheBlock) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    // Read before any fill, this is the power-on block. With one channel and no pause the frame
    // rate equals the conversion rate. Fields not set below keep these values.
    ADC_PARS_QARN pars = GetPars(client);
    EXPECT_EQ(pars.ChannelsQuantity, 1);
    EXPECT_EQ(pars.AdcRate, 120.0);
    EXPECT_EQ(pars.KadrRate, 120.0);

    // Channels 2 (range 1) and 5 (range 3), as the program builds them.
    pars.ChannelsQuantity = 2;
    // Input plus 64 times range: 2 + 64 * 1 = 66, and 5 + 64 * 3 = 197 in the next entry.
    pars.ControlTable[0] = 66;
    pars.ControlTable[1] = 197;
    pars.AdcRate = 333.0;
    pars.InterKadrDelay = 0.01;
    pars.InputMode = 3;
    // Same coding, 1 + 64 * 2: input 1 in range 2, which is accepted though the table doesn't hold
    // it.
    pars.SynchroAdChannel = 129;
    pars.SynchroAdPorog = 1023;
    pars.SynchroAdMode = 1;
    ASSERT_EQ(Fill(client, pars).status, ERROR_SUCCESS);
    const ADC_PARS_QARN back = GetPars(client);
    EXPECT_EQ(back.ControlTable[0], 66);
    EXPECT_EQ(back.ControlTable[1], 197);
    EXPECT_EQ(back.SynchroAdChannel, 129);
    EXPECT_EQ(back.SynchroAdPorog, 1023);
    EXPECT_DOUBLE_EQ(back.AdcRate, 24000.0 / 72);             // 72.07 rounds to 72
    EXPECT_DOUBLE_EQ(back.InterKadrDelay, 3 * 72 / 24000.0);  // 3.33 conversions -> 3
    // A frame lasts two conversions plus the three of the delay, so the rate is divided by 5:
    // about 66.67 kHz.
    EXPECT_DOUBLE_EQ(back.KadrRate, 24000.0 / 72 / 5);

    ADC_PARS_QARN bad = back;
    // Entry 8 is input 8 in range 0, one past input 7. The rest of the block is known to be
    // acceptable, so the refusal comes from this entry alone.
    bad.ControlTable[1] = 8;
    EXPECT_EQ(Fill(client, bad).status, ERROR_INVALID_PARAMETER);
    const ADC_PARS_QARN still = GetPars(client);
    // Comparing all bytes catches a refused fill that was applied in part.
    EXPECT_EQ(std::memcmp(&still, &back, sizeof back), 0);
}

TEST(SingleSampleTest, EachInputThroughEachRange) {
    // A code is volts / full scale * 2048, rounded and clipped to -2048..2047. Full scales are 5,
    // 1.6, 0.5 and 0.16 V for ranges 0 to 3. The direct command at the end has low byte 0x02, so
    // it reads input 2 at 5 V: 0.3 / 5 * 2048 = 122.88, giving 123.
    EmulatorProcess emulator({"--signal", "0:dc:4.99", "--signal", "1:dc:-1.55", "--signal",
                              "2:dc:0.3", "--signal", "3:dc:-0.15", "--signal", "4:dc:7.5",
                              "--signal", "6:dc:0.0001", "--signal", "5:counter"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    EXPECT_EQ(Sample(client, 0 + 64 * 0), 2044);   // 4.99 V of 5 V
    EXPECT_EQ(Sample(client, 0 + 64 * 1), 2047);   // clipped
    EXPECT_EQ(Sample(client, 1 + 64 * 1), -1984);  // -1.55 V of 1.6 V
    EXPECT_EQ(Sample(client, 2 + 64 * 2), 1229);   // 0.3 V of 0.5 V: 1228.8
    EXPECT_EQ(Sample(client, 3 + 64 * 3), -1920);  // -0.15 V of 0.16 V
    // The same input in the widest range: -0.15 / 5 * 2048 = -61.44, rounded to -61.
    EXPECT_EQ(Sample(client, 3 + 64 * 0), -61);
    EXPECT_EQ(Sample(client, 4 + 64 * 0), 2047);  // 7.5 V is beyond every range
    EXPECT_EQ(Sample(client, 6 + 64 * 3), 1);     // 1.28 codes
    EXPECT_EQ(Sample(client, 5), -2048);          // no stream: frame 0
    EXPECT_EQ(client.Call(1, qarn::kCmdAdcSample, 9, 2).status, ERROR_INVALID_PARAMETER);
    // The direct command selects with the low byte of its value.
    EXPECT_EQ(Codes(client.Call(1, qarn::kCmdAdchan, 0x3302, 2).data),
              (std::vector<std::int16_t>{123}));
}

TEST(SingleSampleTest, DacOutputIsLoopedBackToInputSeven) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    // Until a DAC command arrives the output stands at 0 V.
    EXPECT_EQ(Sample(client, 7), 0);
    EXPECT_EQ(client.Call(0, qarn::kCmdDacSample, 1024, 0).status, ERROR_SUCCESS);
    EXPECT_EQ(Sample(client, 7), 1024);  // 2.5 V
    // 2.5 V is five times the full scale of range 2, so the code clips at the top.
    EXPECT_EQ(Sample(client, 7 + 64 * 2), 2047);
    // The cast carries the negative code in the unsigned value word as 0x8000.
    EXPECT_EQ(client.Call(0, qarn::kCmdDacSample, static_cast<std::uint16_t>(-32768), 0).status,
              ERROR_SUCCESS);
    EXPECT_EQ(Sample(client, 7), -2048);  // the output clips at -5 V
    // Code 5 is well within range; what gets this refused is the 1 where the accepted calls pass
    // 0.
    EXPECT_EQ(client.Call(0, qarn::kCmdDacSample, 5, 1, {}).status, ERROR_INVALID_PARAMETER);
}

TEST(DigitalLinesTest, InputsFromTheCommandLineOrLoopedBack) {
    {
        EmulatorProcess emulator({"--ttl-in", "0xA5"});
        ASSERT_TRUE(emulator.ready());
        RawClient client(emulator.socketPath());
        // With inputs fixed from the command line, writing the outputs must not change what is
        // read back.
        EXPECT_EQ(client.Call(0, qarn::kCmdTtlOut, 0x0F, 0).status, ERROR_SUCCESS);
        EXPECT_EQ(client.Call(1, qarn::kCmdTtlIn, 0, 2).data, (Bytes{0xA5, 0x00}));
    }
    {
        EmulatorProcess emulator({"--loopback-ttl"});
        ASSERT_TRUE(emulator.ready());
        RawClient client(emulator.socketPath());
        // Only the low eight bits reach the lines: 0xFF81 reads back as 0x81, with a zero high
        // byte.
        EXPECT_EQ(client.Call(0, qarn::kCmdTtlOut, 0xFF81, 0).status, ERROR_SUCCESS);
        EXPECT_EQ(client.Call(1, qarn::kCmdTtlIn, 0, 2).data, (Bytes{0x81, 0x00}));
    }
}

}  // namespace
}  // namespace emutest
