// Streaming through two requests in flight: every sample arrives once, in order, with
// the channels of a frame in table order.
#include <algorithm>
#include <thread>

#include "tests/wrapper/wrapper_fixture.h"

namespace wrappertest {
namespace {

// The 1.0 V level on channels that do not count, in each range (round(1.0 / FS * 2048),
// clipped): 410, 1280, 2047 and 2047.
constexpr int kOneVolt[4] = {410, 1280, 2047, 2047};

struct ChannelSet {
    std::vector<int> counting;  // channels with the counter signal
    std::vector<int> steady;    // channels held at 1.0 V
    int range;                  // range of every entry
    double rate;                // kHz
    std::size_t blocks;
    std::vector<std::string> extra;  // e.g. --unpaced
};

void PrintTo(const ChannelSet &c, std::ostream *os) {
    *os << c.counting.size() << " counting, " << c.steady.size() << " steady, range " << c.range
        << ", " << c.rate << " kHz" << (c.extra.empty() ? " paced" : " unpaced");
}

// The emulator arguments and channel table for a set, channels in ascending order.
struct RunSetup {
    std::vector<std::string> args;
    std::vector<WORD> table;
    std::vector<int> columns;
};

RunSetup Prepare(const ChannelSet &set) {
    RunSetup s{set.extra, {}, {}};
    for (int ch = 0; ch < 8; ++ch) {
        const bool counts = std::find(set.counting.begin(), set.counting.end(), ch) != set.counting.end();
        const bool steady = std::find(set.steady.begin(), set.steady.end(), ch) != set.steady.end();
        if (!counts && !steady) continue;
        s.args.push_back("--signal");
        s.args.push_back(std::to_string(ch) + (counts ? ":counter" : ":dc:1.0"));
        s.table.push_back(WORD(ch + 64 * set.range));
        s.columns.push_back(counts ? kCounter : kOneVolt[set.range]);
    }
    return s;
}

class StreamTest : public ModuleTest, public ::testing::WithParamInterface<ChannelSet> {};

TEST_P(StreamTest, NoSampleLostRepeatedOrMisplaced) {
    const RunSetup s = Prepare(GetParam());
    Start(s.args);
    ASSERT_TRUE(Configure(module, s.table, GetParam().rate, 0));
    const StreamOutcome out = Stream(module, GetParam().blocks, 3000);
    ASSERT_TRUE(out.ok) << out.failure;
    ASSERT_EQ(out.samples.size(), GetParam().blocks * kBlock);
    // Blocks of 8192 samples do not hold whole frames of 3, 5 or 7 channels.
    std::vector<std::int16_t> whole(out.samples.begin(),
                                    out.samples.end() - std::ptrdiff_t(out.samples.size() % s.columns.size()));
    EXPECT_EQ(CheckFrames(whole, s.columns), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sets, StreamTest,
    ::testing::Values(ChannelSet{{0}, {}, 0, 400, 60, {"--unpaced"}},
                      ChannelSet{{1, 6}, {4}, 1, 400, 60, {"--unpaced"}},
                      ChannelSet{{0, 1, 2, 3, 4, 5, 6, 7}, {}, 2, 400, 60, {"--unpaced"}},
                      ChannelSet{{2, 3, 7}, {0, 5}, 0, 400, 60, {"--unpaced"}},
                      // In real time too: 68 ms a block, the module's buffer holds 546 ms.
                      ChannelSet{{0, 7}, {3}, 3, 120, 8, {}}));

using StreamRunTest = ModuleTest;

TEST_F(StreamRunTest, SecondRunStartsAtFrameZero) {
    Start({"--unpaced", "--signal", "0:counter"});
    ASSERT_TRUE(Configure(module, {0}, 400, 0));
    for (int run = 0; run < 2; ++run) {
        const StreamOutcome out = Stream(module, 3, 3000);
        ASSERT_TRUE(out.ok) << out.failure;
        EXPECT_EQ(CheckFrames(out.samples, {kCounter}), "") << "run " << run;
    }
}

TEST_F(StreamRunTest, CommandsOnAnotherThreadDoNotDisturbTheStream) {
    Start({"--unpaced", "--signal", "0:counter", "--signal", "1:counter", "--ttl-in", "0x5A"});
    ASSERT_TRUE(Configure(module, {0, 1}, 400, 0));
    bool commandsOk = true;
    std::thread userInterface([&] {
        for (int i = 0; i < 40; ++i) {
            WORD lines = 0;
            char name[32] = {};
            commandsOk = commandsOk && WQarnTTL_IN(module, &lines) && lines == 0x5A &&
                         WQarnGetModuleName(module, name) && std::string(name) == "Qarn";
        }
    });
    const StreamOutcome out = Stream(module, 80, 3000);
    userInterface.join();
    EXPECT_TRUE(commandsOk);
    ASSERT_TRUE(out.ok) << out.failure;
    EXPECT_EQ(CheckFrames(out.samples, {kCounter, kCounter}), "");
}

TEST_F(StreamRunTest, ReadRequestsAreChecked) {
    Start();
    std::int16_t buffer[16];
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const IO_REQUEST_ORVUSBAPI good{buffer, 16, 0, &overlapped, 100};
    IO_REQUEST_ORVUSBAPI bad[] = {good, good, good, good};
    bad[0].Buffer = nullptr;
    bad[1].Overlapped = nullptr;
    bad[2].NumberOfWordsToPass = 0;
    bad[3].NumberOfWordsToPass = 0x80000000u;  // twice that overflows the byte count
    EXPECT_EQ(WQarnReadData(module, nullptr), 0);
    for (auto &request : bad) EXPECT_EQ(WQarnReadData(module, &request), 0);
    char name[32];
    ASSERT_NE(WQarnGetModuleName(module, name), 0);
    // Nothing was queued: the module saw no read.
    EXPECT_EQ(CountLines(emulator->trace(), "READ "), 0);
    CloseHandle(overlapped.hEvent);
}

TEST_F(StreamRunTest, QueuedReadLeavesTheWordsPassedAlone) {
    Start();
    std::int16_t buffer[16];
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    IO_REQUEST_ORVUSBAPI request{buffer, 16, 77, &overlapped, 100};
    ASSERT_NE(WQarnReadData(module, &request), 0);
    ASSERT_NE(CancelIo(WQarnGetModuleHandle(module)), 0);
    EXPECT_EQ(request.NumberOfWordsPassed, 77u);
    DWORD bytes = 0;
    EXPECT_EQ(GetOverlappedResult(WQarnGetModuleHandle(module), &overlapped, &bytes, FALSE), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    CloseHandle(overlapped.hEvent);
}

}  // namespace
}  // namespace wrappertest
