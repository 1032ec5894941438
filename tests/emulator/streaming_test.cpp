// The IN pipe over the socket: a paced counter stream read as the program reads it,
// pacing and overflow seen through the order of events, the digital start condition,
// and the reply packets of command blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "devlink/module_commands.h"
#include "platform/kernel/kernel.h"
#include "tests/emulator/raw_client.h"
#include "tests/support/trace_tools.h"
#include "wrapper/qarn_wrapper.h"

namespace emutest {
namespace {

using testsupport::CounterCode;
using testsupport::EmulatorProcess;

void Configure(RawClient &client, std::vector<std::uint16_t> table, double rateKhz,
               std::uint16_t inputMode = 0, std::int16_t porog = 0, std::uint16_t channel = 0) {
    ADC_PARS_QARN pars{};
    pars.ChannelsQuantity = static_cast<std::uint16_t>(table.size());
    std::copy(table.begin(), table.end(), pars.ControlTable);
    pars.AdcRate = rateKhz;
    pars.InputMode = inputMode;
    pars.SynchroAdPorog = porog;
    pars.SynchroAdChannel = channel;
    Bytes bytes(sizeof pars);
    std::memcpy(bytes.data(), &pars, sizeof pars);
    ASSERT_EQ(client.Call(0, qarn::kCmdFillAdcPars, 0, 0, bytes).status, ERROR_SUCCESS);
}

TEST(StreamingTest, PacedCounterStreamIsContinuousWithTwoReadsInFlight) {
    EmulatorProcess emulator({"--signal", "0:counter"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    Configure(client, {0, 3}, 400.0);  // 200,000 frames a second
    ASSERT_EQ(client.Call(1, qarn::kCmdStartAdc, 0, 0).status, ERROR_SUCCESS);
    constexpr std::uint32_t kBlockBytes = 16384;
    constexpr int kBlocks = 12;
    std::vector<std::int16_t> samples;
    std::uint32_t expected = client.Read(kBlockBytes);
    for (int i = 0; i < kBlocks; ++i) {
        const std::uint32_t ahead = i + 1 < kBlocks ? client.Read(kBlockBytes) : 0;
        Completion c = client.Next();
        ASSERT_TRUE(c.received) << "block " << i;
        ASSERT_EQ(c.id, expected);
        ASSERT_EQ(c.status, ERROR_SUCCESS);
        ASSERT_EQ(c.bytes, kBlockBytes);
        auto codes = Codes(c.data);
        samples.insert(samples.end(), codes.begin(), codes.end());
        expected = ahead;
    }
    for (std::size_t f = 0; f < samples.size() / 2; ++f)
        ASSERT_EQ(samples[2 * f], CounterCode(f)) << f;
    EXPECT_EQ(client.Call(1, qarn::kCmdStopAdc, 0, 0).status, ERROR_SUCCESS);
    EXPECT_EQ(LineOf(emulator.trace(), "EVENT overflow"), -1);
}

TEST(StreamingTest, APacedReadCompletesOnlyWhenItsSamplesHaveBeenConverted) {
    EmulatorProcess emulator({"--signal", "0:counter"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    Configure(client, {0}, 120.0);
    ASSERT_EQ(client.Call(1, qarn::kCmdStartAdc, 0, 0).status, ERROR_SUCCESS);
    const std::uint32_t read = client.Read(2 * 24000);  // 200 ms of samples
    // Requests made after the read, one after the other, all complete before it.
    int before = 0;
    for (;;) {
        const std::uint32_t probe = client.Request(1, qarn::kCmdTtlIn, 0, 0, Bytes(2));
        Completion c = client.Next();
        ASSERT_TRUE(c.received);
        if (c.id == probe) {
            ++before;
            continue;
        }
        ASSERT_EQ(c.id, read);
        EXPECT_EQ(c.bytes, 48000u);
        EXPECT_EQ(Codes(c.data)[23999], CounterCode(23999));
        EXPECT_EQ(client.Next().id, probe);
        break;
    }
    EXPECT_GE(before, 5) << "the read completed before its samples were due";
}

TEST(StreamingTest, UnreadSamplesBeyondTheFifoAreLostCountedAndReported) {
    EmulatorProcess emulator({"--signal", "0:counter"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    Configure(client, {0}, 400.0);
    ASSERT_EQ(client.Call(1, qarn::kCmdStartAdc, 0, 0).status, ERROR_SUCCESS);
    // Over 65,536 conversions pass without a read.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Each read that finds samples lost before it says how many and takes none; the
    // FIFO still overflows while the next read is on its way, so a few may come.
    std::uint64_t reported = 0;
    int reports = 0;
    Completion c;
    for (;;) {
        client.Read(2000);
        c = client.Next();
        ASSERT_TRUE(c.received);
        if (c.status != ERROR_DATA_OVERRUN) break;
        ASSERT_EQ(c.bytes, 4u);
        ASSERT_EQ(c.data.size(), 4u);
        reported += c.data[0] | c.data[1] << 8 | c.data[2] << 16 | std::uint32_t{c.data[3]} << 24;
        ASSERT_LT(++reports, 50);
    }
    ASSERT_GE(reports, 1);
    ASSERT_EQ(c.status, ERROR_SUCCESS);
    ASSERT_EQ(c.bytes, 2000u);
    const auto lines = emulator.trace();
    const int at = LineOf(lines, "EVENT overflow lost=");
    ASSERT_GE(at, 0);
    std::size_t total = 0;
    for (const auto &line : lines)
        if (line.rfind("EVENT overflow", 0) == 0)
            total = std::stoul(line.substr(line.find("total=") + 6));
    EXPECT_EQ(reported, total) << "every loss is told, and only once";
    const auto codes = Codes(c.data);
    EXPECT_EQ(codes[0], CounterCode(total));  // the oldest samples went
    for (std::size_t i = 1; i < codes.size(); ++i) ASSERT_EQ(codes[i], CounterCode(total + i));
}

// The trace times every line and says, for each read, what the module held when it
// came: samples the reads ahead take, and samples waiting in the FIFO beyond them.
TEST(StreamingTest, TheTraceShowsWhenEachReadCameAndHowFullTheFifoWas) {
    EmulatorProcess emulator({"--signal", "0:counter"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    Configure(client, {0}, 400.0);
    ASSERT_EQ(client.Call(1, qarn::kCmdStartAdc, 0, 0).status, ERROR_SUCCESS);
    // At least 20,000 conversions wait when the first read comes; the second comes
    // once the first has taken its 1,000.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.Read(2000);
    ASSERT_TRUE(client.Next().received);
    client.Read(400000);
    ASSERT_EQ(client.Call(1, qarn::kCmdStopAdc, 0, 0).status, ERROR_SUCCESS);

    const auto lines = emulator.trace();
    const int start = LineOf(lines, "EVENT start");
    const int first = LineOf(lines, "len=2000 ");
    const int second = LineOf(lines, "len=400000 ");
    const int stop = LineOf(lines, "EVENT stop");
    ASSERT_GE(start, 0);
    ASSERT_GT(first, start);
    ASSERT_GT(second, first);
    ASSERT_GT(stop, second);
    auto field = [&](int line, const char *key) {
        return std::stoull(testsupport::TraceField(lines[std::size_t(line)], key));
    };
    EXPECT_GE(field(first, "t") - field(start, "t"), 50000u);
    EXPECT_LE(field(first, "t"), field(second, "t"));
    EXPECT_EQ(field(first, "queued"), 0u);
    const unsigned long long held = field(first, "fifo");
    EXPECT_GE(held, 20000u);
    EXPECT_LE(held, 65536u);
    // The first read took 1,000 of them at once; the stream went on meanwhile.
    EXPECT_EQ(field(second, "queued"), 0u);
    const unsigned long long later = field(second, "fifo");
    EXPECT_GE(later + 1000, held);
    EXPECT_EQ(field(stop, "fifo-peak"), std::max(held, later));
}

TEST(StreamingTest, StopDropsWhatWasNotReadAndAReadWaitsForTheNextStream) {
    EmulatorProcess emulator({"--signal", "0:counter"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    Configure(client, {0}, 400.0);
    ASSERT_EQ(client.Call(1, qarn::kCmdStartAdc, 0, 0).status, ERROR_SUCCESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(client.Call(1, qarn::kCmdStopAdc, 0, 0).status, ERROR_SUCCESS);
    // 8,000 samples were produced and not read: none of them may reach this read.
    const std::uint32_t waiting = client.Read(200);
    EXPECT_FALSE(client.Next(100).received);
    ASSERT_EQ(client.Call(1, qarn::kCmdStartAdc, 0, 0).status, ERROR_SUCCESS);
    Completion fresh = client.Next();
    ASSERT_EQ(fresh.id, waiting);
    ASSERT_EQ(fresh.bytes, 200u);
    EXPECT_EQ(Codes(fresh.data)[0], CounterCode(0));
    ASSERT_EQ(client.Call(1, qarn::kCmdStopAdc, 0, 0).status, ERROR_SUCCESS);
    const std::uint32_t big = client.Read(4'000'000);
    EXPECT_FALSE(client.Next(100).received);
    client.Control(qarn::CTL_PIPE_RESET, {}, {});
    Completion aborted = client.Next();
    EXPECT_EQ(aborted.id, big);
    EXPECT_EQ(aborted.status, ERROR_OPERATION_ABORTED);
}

TEST(StreamingTest, ReadsOfOddOrZeroLengthAreRefused) {
    EmulatorProcess emulator({"--unpaced"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    for (std::uint32_t length : {0u, 1u, 16385u}) {
        client.Read(length);
        Completion c = client.Next();
        EXPECT_EQ(c.status, ERROR_INVALID_PARAMETER) << length;
        EXPECT_EQ(c.bytes, 0u);
    }
}

TEST(StreamingTest, DigitalStartConditionHoldsTheStreamUntilTheLineRises) {
    EmulatorProcess emulator({"--unpaced", "--loopback-ttl", "--signal", "0:counter"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    Configure(client, {0}, 100.0, 1, 0x01, 0);  // line 0 high
    ASSERT_EQ(client.Call(1, qarn::kCmdStartAdc, 0, 0).status, ERROR_SUCCESS);
    const std::uint32_t read = client.Read(8);
    EXPECT_EQ(client.Call(0, qarn::kCmdTtlOut, 0x02, 0).status, ERROR_SUCCESS);  // other line
    EXPECT_EQ(client.Call(1, qarn::kCmdTtlIn, 0, 2).data, (Bytes{0x02, 0}));
    const std::uint32_t raise = client.Request(0, qarn::kCmdTtlOut, 0x03, 0, {});
    Completion first = client.Next();
    Completion second = client.Next();
    ASSERT_EQ(first.id, raise);
    ASSERT_EQ(second.id, read);
    EXPECT_EQ(Codes(second.data), (std::vector<std::int16_t>{-2048, -2047, -2046, -2045}));
    const auto lines = emulator.trace();
    EXPECT_LT(LineOf(lines, "EVENT start"), LineOf(lines, "EVENT trigger"));
    EXPECT_LT(LineOf(lines, "EVENT trigger"), LineOf(lines, "DONE c=1 id=" + std::to_string(read)));
}

Bytes Block(std::size_t size, std::uint8_t command) {
    Bytes block = {0xA5, command};
    for (std::size_t i = 0; block.size() < size; ++i)
        block.push_back(static_cast<std::uint8_t>(i * 7));
    return block;
}

TEST(StreamingTest, CommandBlocksQueueTheirReplyAheadOfStreamData) {
    EmulatorProcess emulator({"--unpaced", "--signal", "0:counter"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    ASSERT_EQ(client.Call(1, qarn::kCmdStartAdc, 0, 0).status, ERROR_SUCCESS);
    // Golden CRCs: python3 -c "import binascii; b=bytes([0xA5,0x17]+[(i*7)&255 for i in
    // range(N-2)]); print(hex(binascii.crc_hqx(b,0)))" gives 0x0fbc for 127, 0x9022 for 128.
    client.Write(Block(127, 0x17));
    EXPECT_EQ(client.Next().bytes, 127u);
    client.Read(64);
    EXPECT_EQ(client.Next().data, (Bytes{0x5A, 0x17, 0xBC, 0x0F}));  // a short packet ends the read
    client.Write(Block(128, 0x17));
    client.Write(Block(127, 0x33));
    client.Next();
    client.Next();
    client.Read(2);
    EXPECT_EQ(client.Next().data, (Bytes{0x5A, 0x17}));  // truncated to the read; the rest is gone
    client.Read(4);
    EXPECT_EQ(client.Next().data, (Bytes{0x5A, 0xFF, 0x33, 0x00}));
    client.Read(4);
    EXPECT_EQ(Codes(client.Next().data), (std::vector<std::int16_t>{-2048, -2047}));
    // Other writes are taken whole and ignored.
    const std::uint32_t plain = client.Write(Bytes(10, 0xA5));
    Completion taken = client.Next();
    EXPECT_EQ(taken.id, plain);
    EXPECT_EQ(taken.bytes, 10u);
    EXPECT_TRUE(WaitForTrace(emulator, "IGNORED c=1 id=" + std::to_string(plain) + " len=10"));
    EXPECT_NE(LineOf(emulator.trace(), "WRITE c=1 id=2 len=127 data=A51700070E15"), -1);
}

TEST(StreamingTest, Crc0x9022OfTheFullBlock) {
    // The 128-byte block's reply, read on its own.
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    client.Write(Block(128, 0x17));
    client.Next();
    client.Read(4);
    EXPECT_EQ(client.Next().data, (Bytes{0x5A, 0x17, 0x22, 0x90}));
}

}  // namespace
}  // namespace emutest
