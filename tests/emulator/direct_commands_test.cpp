// The direct command set as the program's driver channel sends it, checked byte for
// byte in the trace, and the control codes around it.
#include <gtest/gtest.h>

#include "devlink/module_commands.h"
#include "platform/kernel/kernel.h"
#include "tests/emulator/raw_client.h"
#include "tests/support/trace_tools.h"

namespace emutest {
namespace {

using testsupport::EmulatorProcess;

// Starts the emulator as a process, talks to it through a socket client and compares both the
// completions and the lines it writes to its trace. A request returns its id, Next takes the
// following completion of that connection, and Ctl and Done use the id to find the matching trace
// lines. Each test has its own process, so ids start again at 1 and a start or stop event belongs
// to that test.
class DirectTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(emulator.ready()); }
    // The CTL line of a request and the DONE line of its completion, without their time.
    std::string Ctl(std::uint32_t id) { return Line("CTL c=1 id=" + std::to_string(id) + " "); }
    // The space after the id keeps id 1 from matching id 10.
    std::string Done(std::uint32_t id) { return Line("DONE c=1 id=" + std::to_string(id) + " "); }
    // Returns the first line with this beginning, without its time so that it can be compared as a
    // whole. An empty string means no such line and fails the comparison.
    std::string Line(const std::string &start) {
        for (const std::string &line : emulator.trace())
            if (line.rfind(start, 0) == 0) return testsupport::WithoutTime(line);
        return "";
    }

    // Must stand before client, whose constructor needs the socket path. The client is also
    // destroyed first, while the process object still exists.
    EmulatorProcess emulator{{"--unpaced", "--signal", "0:counter"}};
    RawClient client{emulator.socketPath()};
};

// The record is four 16-bit words, low byte first: direction 1, then command, value and index 0.
// The out field shows the two zero bytes sent as the buffer; the answer 0304 appears only on the
// DONE line.
TEST_F(DirectTest, LinkTestReadsThreeFourWithTheRecordOfTheProgram) {
    const std::uint32_t id = client.Request(1, qarn::kCmdGetArray, 0, 0, Bytes(2));
    Completion c = client.Next();
    EXPECT_EQ(c.status, ERROR_SUCCESS);
    EXPECT_EQ(c.bytes, 2u);
    EXPECT_EQ(c.data, (Bytes{3, 4}));
    EXPECT_EQ(Ctl(id), "CTL c=1 id=1 code=0x00220012 in=0100000000000000 outlen=2 out=0000");
    EXPECT_EQ(Done(id), "DONE c=1 id=1 status=0 bytes=2 data=0304");
}

// Each completion is taken before the next request goes out, so the block is loaded and the pipe
// reset before the start. In the traced start record 0100030001000000 the words are direction 1,
// command 3, value 1 and index 0.
TEST_F(DirectTest, StartSequenceAndStopSequence) {
    // SetSoftParm(2, {3, 1}, {0, 5}, 1000), CTL_PIPE_RESET, SetStartStop(1).
    Bytes block = {0xA5, 0x02, 0xE8, 0x03, 0x03, 0x01, 0x00, 0x05};
    block.resize(20);
    const std::uint32_t parm = client.Request(0, qarn::kCmdSoftParm, 0, 0, block);
    EXPECT_EQ(client.Next().bytes, 20u);
    const std::uint32_t reset = client.Control(qarn::CTL_PIPE_RESET, {}, {});
    EXPECT_EQ(client.Next().status, ERROR_SUCCESS);
    const std::uint32_t start = client.Request(1, qarn::kCmdStartStop, 1, 0, {});
    Completion started = client.Next();
    EXPECT_EQ(started.status, ERROR_SUCCESS);
    EXPECT_EQ(started.bytes, 0u);
    EXPECT_EQ(Ctl(parm), "CTL c=1 id=" + std::to_string(parm) +
                             " code=0x00220012 in=0000040000000000 outlen=20 "
                             "out=A502E80303010005000000000000000000000000");
    EXPECT_EQ(Ctl(reset),
              "CTL c=1 id=" + std::to_string(reset) + " code=0x0022001A in= outlen=0 out=");
    EXPECT_EQ(Ctl(start), "CTL c=1 id=" + std::to_string(start) +
                              " code=0x00220012 in=0100030001000000 outlen=0 out=");
    EXPECT_NE(LineOf(emulator.trace(), "EVENT start"), -1);

    // The loaded table samples channel 0 (the counter) first, channel 5 next.
    client.Read(8);
    Completion data = client.Next();
    ASSERT_EQ(data.bytes, 8u);
    // Eight bytes are four codes in the order channel 0, 5, 0, 5. Positions 0 and 2 are therefore
    // two successive counter values, beginning at the lowest code.
    EXPECT_EQ(Codes(data.data)[0], -2048);
    EXPECT_EQ(Codes(data.data)[2], -2047);

    const std::uint32_t stop = client.Request(1, qarn::kCmdStartStop, 0, 0, {});
    EXPECT_EQ(client.Next().status, ERROR_SUCCESS);
    EXPECT_EQ(Ctl(stop), "CTL c=1 id=" + std::to_string(stop) +
                             " code=0x00220012 in=0100030000000000 outlen=0 out=");
    EXPECT_NE(LineOf(emulator.trace(), "EVENT stop"), -1);
}

TEST_F(DirectTest, StartWithoutASamplingBlockIsRefused) {
    Completion c = client.Call(1, qarn::kCmdStartStop, 1, 0);
    EXPECT_EQ(c.status, ERROR_INVALID_PARAMETER);
    // The trace is searched too, so a start that was carried out despite the error status would be
    // noticed.
    EXPECT_EQ(LineOf(emulator.trace(), "EVENT start"), -1);
}

// The output is set to 0x0400 = 1024 and read back through channel 7 on range 0, where the code
// comes back unchanged.
TEST_F(DirectTest, OneByteCommandsTakeTheirByteAndReadTheLines) {
    EXPECT_EQ(client.Call(0, qarn::kCmdTtl, 0x01FF, 1).bytes, 1u);
    EXPECT_EQ(client.Call(0, qarn::kCmdDac, 0x0400, 1).bytes, 1u);
    Completion lines = client.Call(1, qarn::kCmdTtl, 0, 1);
    EXPECT_EQ(lines.data, (Bytes{0x00}));  // external inputs, not the outputs
    Completion sample = client.Call(1, qarn::kCmdAdchan, 0x0007, 2);  // the DAC, looped back
    EXPECT_EQ(Codes(sample.data), (std::vector<std::int16_t>{1024}));
}

// In turn: a record one byte short of 8, a control code that is not accepted even with a full
// record, a pipe reset with input it does not take, an unknown command, and a read ending at 250 +
// 10 = 260, past the 256 bytes of memory.
TEST_F(DirectTest, MalformedControlRequestsAreRefused) {
    client.Control(qarn::CTL_DEVICE_REQUEST, Bytes(7), Bytes(2));
    EXPECT_EQ(client.Next().status, ERROR_INVALID_PARAMETER);
    client.Control(0x00220016, Le16({1, 0, 0, 0}), Bytes(2));
    EXPECT_EQ(client.Next().status, ERROR_INVALID_PARAMETER);
    client.Control(qarn::CTL_PIPE_RESET, Bytes(8), {});
    EXPECT_EQ(client.Next().status, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(client.Call(1, 0x55, 0, 2).status, ERROR_NOT_SUPPORTED);
    EXPECT_EQ(client.Call(1, qarn::kCmdGetArray, 250, 10).status, ERROR_INVALID_PARAMETER);
}

// Only one client sends the reset, but the waiting reads of both must end with no data.
TEST_F(DirectTest, PipeResetAbortsThePendingReadsOfEveryConnection) {
    RawClient other(emulator.socketPath());
    // Idle module: the reads wait.
    const std::uint32_t mine = client.Read(64);
    const std::uint32_t theirs = other.Read(64);
    // A short wait without a completion shows that the read is really pending before the reset is
    // sent.
    EXPECT_FALSE(other.Next(100).received);
    other.Control(qarn::CTL_PIPE_RESET, {}, {});
    // The aborted read is reported before the reset that caused it, so the two completions must be
    // taken in this order.
    Completion aborted = other.Next();
    EXPECT_EQ(aborted.id, theirs);
    EXPECT_EQ(aborted.status, ERROR_OPERATION_ABORTED);
    EXPECT_EQ(aborted.bytes, 0u);
    EXPECT_EQ(other.Next().status, ERROR_SUCCESS);  // the reset itself
    Completion mineAborted = client.Next();
    EXPECT_EQ(mineAborted.id, mine);
    EXPECT_EQ(mineAborted.status, ERROR_OPERATION_ABORTED);
}

}  // namespace
}  // namespace emutest
