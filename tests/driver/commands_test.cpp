// The bytes of each direct command as the emulated driver receives them, and what the
// routines make of its replies.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devlink/module_commands.h"
#include "driver/commands.h"
#include "state/shared_state.h"
#include "tests/driver/driver_fixture.h"

namespace drivertest {
namespace {

// Eight bytes in hex, read as four little-endian words: 0000, then request code 4 (0400), then two
// zero words. The parameters themselves travel in the block that goes with this record.
const std::string kSoftParmRecord = "0000040000000000";
// Twenty bytes: the marker A5, the entry count 02, the rate 1000 = 0x03E8 low byte first (E803),
// the two gains 0301, the two channels 0005, then twelve zero bytes. The channels follow straight
// after the gains that are present, so their offset depends on the count.
const std::string kSoftParmBlock = "A502E80303010005" + std::string(24, '0');
const BYTE kGains[] = {3, 1};
const BYTE kChannels[] = {0, 5};

// Returns the result of SetSoftParm, so a case can OR it with a further command and still see a
// failure of either.
int LoadExampleParameters() {
    return SetSoftParm(2, kGains, kChannels, 1000);
}

// One control request as the trace must show it. `out` is the caller's buffer as it went out, not
// the reply: reading from address 0 expects "0000" here, although the module answers 3 and 4.
struct Expected {
    unsigned code;
    std::string in;
    std::size_t outlen;
    std::string out;
};

// `send` runs the driver routine and must return 0; `requests` lists what it sends, in order.
struct CommandCase {
    const char *name;
    std::function<int()> send;
    std::vector<Expected> requests;
};

// googletest finds this by its name and prints the case name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const CommandCase &c, std::ostream *os) {
    *os << c.name;
}

const unsigned kRequest = qarn::CTL_DEVICE_REQUEST;
const unsigned kReset = qarn::CTL_PIPE_RESET;

const CommandCase kCases[] = {
    {"GetArrayTwoBytesFromZero",
     [] {
         BYTE reply[2] = {};
         return GetArray(reply, 2, 0);
     },
     {{kRequest, "0100000000000000", 2, "0000"}}},
    {"GetArrayAddressInValue",
     [] {
         BYTE reply[3] = {};
         return GetArray(reply, 3, 0x0010);
     },
     {{kRequest, "0100000010000000", 3, "000000"}}},
    {"SetSoftParmExampleBlock",
     LoadExampleParameters,
     {{kRequest, kSoftParmRecord, 20, kSoftParmBlock}}},
    {"SetSoftParmEightChannelsFillTheBlock",
     [] {
         // Eight entries use the whole block: 4 header bytes + 8 gains + 8 channels = 20, with no
         // padding. The rate 0x12345 does not fit its two bytes, so the low word 0x2345 goes out
         // as 4523.
         const BYTE gains[8] = {0, 1, 2, 3, 0, 1, 2, 3};
         const BYTE channels[8] = {7, 6, 5, 4, 3, 2, 1, 0};
         return SetSoftParm(8, gains, channels, 0x12345);
     },
     {{kRequest, kSoftParmRecord, 20,
       "A5084523"
       "0001020300010203"
       "0706050403020100"}}},
    {"StartSendsTheStartCommandOnly",
     [] { return LoadExampleParameters() | SetStartStop(1); },
     {{kRequest, kSoftParmRecord, 20, kSoftParmBlock}, {kRequest, "0100030001000000", 0, ""}}},
    {"StopSendsTheStopCommandThenAPipeReset",
     [] { return SetStartStop(0); },
     {{kRequest, "0100030000000000", 0, ""}, {kReset, "", 0, ""}}},
    {"TtlOutSendsAllSixteenBits",
     [] { return QarnTtlOut(0x1FF); },
     {{kRequest, "00000C00FF010000", 1, "00"}}},
    {"SetDacSendsTheLowSixteenBits",
     [] { return QarnSetDac(-2); },
     {{kRequest, "00000D00FEFF0000", 1, "00"}}},
};

class CommandBytesTest : public DriverTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandBytesTest, SendsItsRequestRecords) {
    StartModule();
    const CommandCase &c = GetParam();
    EXPECT_EQ(c.send(), 0);
    const std::vector<TracedControl> sent = DirectRequests(emulator_->trace());
    // An assertion rather than an expectation, because the loop below indexes both lists by the
    // same `i`.
    ASSERT_EQ(sent.size(), c.requests.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].code, c.requests[i].code);
        EXPECT_EQ(sent[i].in, c.requests[i].in);
        EXPECT_EQ(sent[i].outlen, c.requests[i].outlen);
        EXPECT_EQ(sent[i].out, c.requests[i].out);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandBytesTest, ::testing::ValuesIn(kCases), CaseName());

TEST_F(DriverTest, GetArrayReadsTheLinkTestBytes) {
    StartModule();
    BYTE reply[2] = {};
    ASSERT_EQ(GetArray(reply, 2, 0), 0);
    EXPECT_EQ(reply[0], 3);
    EXPECT_EQ(reply[1], 4);
}

TEST_F(DriverTest, GetArrayRefusesNoBufferOrNoSizeWithoutARequest) {
    StartModule();
    BYTE reply[2] = {};
    // A value no request has set: it must survive, since a refused argument is not a device error
    // and leaves the last error alone.
    LastErrorNumber = 77;
    EXPECT_EQ(GetArray(nullptr, 2, 0), 1);
    EXPECT_EQ(GetArray(reply, 0, 0), 1);
    EXPECT_EQ(LastErrorNumber, 77);
    EXPECT_TRUE(DirectRequests(emulator_->trace()).empty());
}

TEST_F(DriverTest, SetSoftParmRefusesMoreEntriesThanChannels) {
    StartModule();
    // Nine gains and nine channels would need 4 + 18 = 22 bytes, two more than the 20-byte block
    // holds.
    const BYTE nine[9] = {};
    EXPECT_EQ(SetSoftParm(9, nine, nine, 1000), 1);
    EXPECT_TRUE(DirectRequests(emulator_->trace()).empty());
}

// -1 V/2048 and 2.5 V on the 5 V range: the codes -1 and 1024.
TEST_F(DriverTest, GetAdchanAssemblesTheSignedReply) {
    // A code step is 5 V / 2048 = 0.00244140625 V, so channel 5 reads -1, and 2.5 V on channel 3
    // reads 2.5 / 5 * 2048 = 1024.
    StartModule({"--signal", "5:dc:-0.00244140625", "--signal", "3:dc:2.5"});
    std::int16_t sample = 0;
    ASSERT_EQ(GetAdchan(&sample, 5, 0xAB), 0);
    EXPECT_EQ(sample, -1);
    // The two routines take their arguments in opposite orders, yet both records carry the channel
    // in the low byte of the value and the other argument in the high byte: 05AB and 037F.
    ASSERT_EQ(QarnAdchan(0x7F, 3, &sample), 0);
    EXPECT_EQ(sample, 1024);

    const std::vector<TracedControl> sent = DirectRequests(emulator_->trace());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].in, "0100070005AB0000");
    EXPECT_EQ(sent[0].outlen, 2u);
    EXPECT_EQ(sent[1].in, "01000700037F0000");
    // The replies are little-endian: -1 is FFFF, and 1024 = 0x0400 arrives as 0004.
    EXPECT_TRUE(TraceHas(emulator_->trace(), "bytes=2 data=FFFF"));
    EXPECT_TRUE(TraceHas(emulator_->trace(), "bytes=2 data=0004"));
}

TEST_F(DriverTest, TtlInGivesTheInputLines) {
    StartModule({"--ttl-in", "0xA5"});
    // No input byte can give -7, so a call that writes nothing cannot pass for a reading.
    int lines = -7;
    ASSERT_EQ(QarnTtlIn(&lines), 0);
    EXPECT_EQ(lines, 0xA5);
    const std::vector<TracedControl> sent = DirectRequests(emulator_->trace());
    ASSERT_EQ(sent.size(), 1u);
    // The same request code 0x0C as the TTL output; the first word tells them apart, 1 here and 0
    // there.
    EXPECT_EQ(sent[0].in, "01000C0000000000");
    EXPECT_EQ(sent[0].outlen, 1u);
}

// The driver reports 0 of the 1 byte asked for.
TEST_F(DriverTest, TtlInWithAShortReplyFailsAndLeavesTheLines) {
    StartModule({"--ttl-in", "0xA5", "--fault", "short:ttl"});
    int lines = -7;
    EXPECT_EQ(QarnTtlIn(&lines), 1);
    EXPECT_EQ(lines, -7);
    EXPECT_EQ(LastErrorNumber, 1001);
}

TEST_F(DriverTest, AdchanRefusedLeavesTheSample) {
    StartModule({"--fault", "refuse:adchan"});
    std::int16_t sample = 55;
    EXPECT_EQ(GetAdchan(&sample, 1, 0), 1);
    EXPECT_EQ(sample, 55);
    EXPECT_EQ(LastErrorNumber, 1001);
}

// The first failure ends the stop sequence: no pipe reset follows a refused stop.
TEST_F(DriverTest, ARefusedStopSendsNoPipeReset) {
    StartModule({"--fault", "refuse:startstop"});
    EXPECT_EQ(SetStartStop(0), 1);
    const std::vector<TracedControl> sent = DirectRequests(emulator_->trace());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].in, "0100030000000000");
}

TEST_F(DriverTest, ARefusedPipeResetFailsTheStop) {
    StartModule({"--fault", "refuse:pipe-reset"});
    EXPECT_EQ(SetStartStop(0), 1);
    EXPECT_EQ(LastErrorNumber, 1001);
    // The refused reset is still traced, so both the stop command and the reset count.
    EXPECT_EQ(DirectRequests(emulator_->trace()).size(), 2u);
}

}  // namespace
}  // namespace drivertest
