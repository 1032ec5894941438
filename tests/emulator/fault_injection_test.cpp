// Each fault kind on the requests it targets, seen by a raw client and in the trace.
#include <gtest/gtest.h>

#include "devlink/module_commands.h"
#include "platform/kernel/kernel.h"
#include "tests/emulator/raw_client.h"

namespace emutest {
namespace {

using testsupport::EmulatorProcess;

// An unpaced counter stream, started, with the faults given.
class FaultTest : public ::testing::Test {
  protected:
    // Each fault goes in as its own --fault option, in the order given. ASSERT_TRUE and ASSERT_EQ
    // leave only this helper when they fail, not the test that called it, so the calling test
    // would still run on.
    void Start(std::vector<std::string> faults) {
        std::vector<std::string> args = {"--unpaced", "--signal", "0:counter"};
        for (auto &f : faults) args.insert(args.end(), {"--fault", f});
        emulator = std::make_unique<EmulatorProcess>(args);
        ASSERT_TRUE(emulator->ready());
        client = std::make_unique<RawClient>(emulator->socketPath());
        // The stream is running before a test sends its first request. The start is itself a
        // control request, so a rule aimed at all control requests would already count it here.
        ASSERT_EQ(client->Call(1, qarn::kCmdStartAdc, 0, 0).status, ERROR_SUCCESS);
    }
    // The text of the trace line for a hit on the first connection, c=1. For id 7 and kind "stall"
    // it reads "FAULT stall c=1 id=7".
    std::string Traced(std::uint32_t id, const char *kind) {
        return std::string("FAULT ") + kind + " c=1 id=" + std::to_string(id);
    }

    // Declared before the client on purpose: members are destroyed in reverse order, so the
    // connection goes away before the emulator process it talks to.
    std::unique_ptr<EmulatorProcess> emulator;
    std::unique_ptr<RawClient> client;
};

TEST_F(FaultTest, RefuseCompletesWithAFailureAndTransfersNothing) {
    // times=1 spends the read fault on the first read, while after=1 lets the first memory request
    // through and refuses those that follow.
    Start({"refuse:read,times=1", "refuse:mem,after=1"});
    const std::uint32_t read = client->Read(8);
    Completion refused = client->Next();
    EXPECT_EQ(refused.status, ERROR_GEN_FAILURE);
    EXPECT_EQ(refused.bytes, 0u);
    EXPECT_TRUE(refused.data.empty());
    client->Read(8);
    EXPECT_EQ(Codes(client->Next().data)[0], -2048) << "a refused read takes no samples";
    // The same call twice: the first uses up after=1 and succeeds, the second is refused. Only the
    // count differs, not the request.
    EXPECT_EQ(client->Call(1, qarn::kCmdGetArray, 0, 2).status, ERROR_SUCCESS);
    EXPECT_EQ(client->Call(1, qarn::kCmdGetArray, 0, 2).status, ERROR_GEN_FAILURE);
    EXPECT_NE(LineOf(emulator->trace(), Traced(read, "refuse")), -1);
}

TEST_F(FaultTest, StallNeverCompletesUntilCancelled) {
    Start({"stall:read,times=1", "stall:ttl"});
    const std::uint32_t stalled = client->Read(8);
    // Sent with Request rather than Call, because the `stall:ttl` rule means that no completion
    // will come back for it.
    client->Request(1, qarn::kCmdTtl, 0, 0, Bytes(1));
    EXPECT_EQ(client->Call(1, qarn::kCmdTtlIn, 0, 2).bytes, 2u);  // others still answer
    EXPECT_FALSE(client->Next(200).received);
    client->Cancel();
    // Two dropped: the stalled read and the stalled TTL request. Waiting for this line makes sure
    // that the cancel has been handled before the next read is sent.
    EXPECT_TRUE(WaitForTrace(*emulator, "CANCEL c=1 dropped=2"));
    EXPECT_FALSE(client->Next(100).received);
    client->Read(8);
    EXPECT_EQ(Codes(client->Next().data)[0], -2048) << "a stalled read takes no samples";
    EXPECT_NE(LineOf(emulator->trace(), Traced(stalled, "stall")), -1);
    // A stalled request leaves a FAULT line but no DONE line. The trailing space keeps id 1 from
    // also matching id 10 or 12.
    EXPECT_EQ(LineOf(emulator->trace(), "DONE c=1 id=" + std::to_string(stalled) + " "), -1);
}

TEST_F(FaultTest, ShortCompletesWithFewerBytesThanDue) {
    Start({"short:read,times=2", "short:name", "short:ttl-in", "short:softparm"});
    // 16384 bytes are 8192 samples of two bytes each. The shortened read delivers half of them,
    // 4096 samples, which is one full turn of the counter.
    client->Read(16384);
    Completion half = client->Next();
    EXPECT_EQ(half.status, ERROR_SUCCESS);
    EXPECT_EQ(half.bytes, 8192u);
    client->Read(6);
    EXPECT_EQ(client->Next().bytes, 2u);  // half of 6, rounded down to whole samples
    // By now 4096 + 1 = 4097 samples have been delivered, and times=2 is spent. The counter has
    // wrapped once and stands one further, so this read begins at -2048 + 1 = -2047.
    client->Read(4);
    const auto next = Codes(client->Next().data);
    EXPECT_EQ(next[0], static_cast<std::int16_t>(-2048 + 4097 % 4096))
        << "the stream goes on after the short part";
    // Control requests lose one byte where reads lose half: 32 becomes 31, the two TTL bytes
    // become one, and the block of 20 below becomes 19.
    EXPECT_EQ(client->Call(1, qarn::kCmdGetName, 0, 32).bytes, 31u);
    EXPECT_EQ(client->Call(1, qarn::kCmdTtlIn, 0, 2).data.size(), 1u);
    Bytes block = {0xA5, 1, 0xE8, 3, 0, 0};
    block.resize(20);
    EXPECT_EQ(client->Call(0, qarn::kCmdSoftParm, 0, 0, block).bytes, 19u);
    EXPECT_EQ(client->Call(1, qarn::kCmdStopAdc, 0, 0).bytes, 0u) << "nothing to shorten";
}

TEST_F(FaultTest, LateCompletesAfterRequestsMadeLater) {
    // The delays are in milliseconds. Requests go out as read, name, TTL lines and must come back
    // in the reverse order: the lines at once, the name after 200, the read after 300.
    Start({"late:read:300,times=1", "late:name:200"});
    const std::uint32_t read = client->Read(8);
    const std::uint32_t name = client->Request(1, qarn::kCmdGetName, 0, 0, Bytes(32));
    const std::uint32_t lines = client->Request(1, qarn::kCmdTtlIn, 0, 0, Bytes(2));
    EXPECT_EQ(client->Next().id, lines);
    Completion c = client->Next();
    EXPECT_EQ(c.id, name);
    EXPECT_EQ(c.bytes, 32u);
    c = client->Next();
    EXPECT_EQ(c.id, read);
    EXPECT_EQ(Codes(c.data)[0], -2048);
    client->Read(4);
    // The late read took its four samples although its answer was held back, so the next one
    // starts at -2048 + 4 = -2044. Refused and stalled reads differ: they take none.
    EXPECT_EQ(Codes(client->Next().data)[0], -2044) << "the late read had its samples";
}

TEST_F(FaultTest, CancelDropsALateCompletion) {
    Start({"late:read:300"});
    client->Read(8);
    client->Cancel();
    EXPECT_TRUE(WaitForTrace(*emulator, "CANCEL c=1 dropped=1"));
    // The wait is longer than the read's delay of 300, so a completion that had survived the
    // cancel would still be seen here.
    EXPECT_FALSE(client->Next(500).received);
}

TEST_F(FaultTest, DropClosesTheConnectionAfterItsReads) {
    // The rule counts completed reads, so both answers must arrive before the connection closes.
    Start({"drop,after=2"});
    client->Read(8);
    client->Read(8);
    EXPECT_TRUE(client->Next().received);
    EXPECT_TRUE(client->Next().received);
    EXPECT_TRUE(client->ClosedByPeer());
    EXPECT_TRUE(WaitForTrace(*emulator, "EVENT drop c=1"));
    RawClient again(emulator->socketPath());  // hits once
    again.Read(8);
    again.Read(8);
    again.Read(8);
    // Three reads, one more than the number that ended the first connection, so a drop rule still
    // in force would show.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(again.Next().received);
}

TEST_F(FaultTest, DropWithoutAfterClosesAtTheFirstRead) {
    Start({"drop"});
    EXPECT_EQ(client->Call(1, qarn::kCmdTtlIn, 0, 2).bytes, 2u);  // control requests pass
    client->Read(8);
    EXPECT_TRUE(client->ClosedByPeer());
    const auto lines = emulator->trace();
    // The order in the trace matters: the drop is recorded first, and the close of the connection
    // follows from it.
    EXPECT_LT(LineOf(lines, "EVENT drop c=1"), LineOf(lines, "CLOSE c=1"));
}

TEST_F(FaultTest, PipeResetFaultsLeaveThePendingReadsAlone) {
    Start({"refuse:pipe-reset,times=1"});
    // With the converter stopped the read below finds no samples and stays pending, which gives
    // the pipe reset something to abort.
    ASSERT_EQ(client->Call(1, qarn::kCmdStopAdc, 0, 0).status, ERROR_SUCCESS);
    const std::uint32_t read = client->Read(8);
    client->Control(qarn::CTL_PIPE_RESET, {}, {});
    // The refused reset is the first to complete. Had it aborted the read all the same, that
    // completion would have come out here instead.
    EXPECT_EQ(client->Next().status, ERROR_GEN_FAILURE);
    client->Control(qarn::CTL_PIPE_RESET, {}, {});
    // The second reset passes, since times=1 is spent. It aborts the pending read first and
    // completes after it, hence the order of these two completions.
    Completion aborted = client->Next();
    EXPECT_EQ(aborted.id, read);
    EXPECT_EQ(aborted.status, ERROR_OPERATION_ABORTED);
    EXPECT_EQ(client->Next().status, ERROR_SUCCESS);
}

TEST_F(FaultTest, AShortWriteTakesHalfAndSoIsNoCommandBlock) {
    Start({"short:write,times=1"});
    Bytes block = {0xA5, 0x17};
    // An odd length on purpose: half of 127 is 63.5, and the write is credited with 63 bytes.
    // Writes round to bytes, unlike reads, which keep whole samples.
    block.resize(127);
    const std::uint32_t first = client->Write(block);
    EXPECT_EQ(client->Next().bytes, 63u);
    EXPECT_TRUE(WaitForTrace(*emulator, "IGNORED c=1 id=" + std::to_string(first) + " len=63"));
    client->Write(block);
    EXPECT_EQ(client->Next().bytes, 127u);
    client->Read(4);
    // The whole block is taken as a command, and the next read brings its answer. The counter's
    // first code, -2048, is 0xF800 and has no byte 0x5A, so this cannot be sample data.
    EXPECT_EQ(client->Next().data[0], 0x5A);
}

}  // namespace
}  // namespace emutest
