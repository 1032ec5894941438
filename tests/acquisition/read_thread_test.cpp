// The read thread on its own against an emulated module: two requests in flight, every
// block in Data in order, and each way it ends. Built without the toolkit so that the
// thread sanitizer sees the thread and its waiting side.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "acquisition/read_thread.h"
#include "devlink/module_commands.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"
#include "tests/support/trace_tools.h"

namespace {

using testsupport::CounterCode;

class ReadThreadTest : public ::testing::Test {
  protected:
    // An emulator whose channels all count, the module open and set to `channels`
    // channels at 400 kHz.
    void Start(std::vector<std::string> extra, int channels) {
        std::vector<std::string> args;
        for (int c = 0; c < 8; ++c) {
            args.push_back("--signal");
            args.push_back(std::to_string(c) + ":counter");
        }
        args.insert(args.end(), extra.begin(), extra.end());
        emulator_ = std::make_unique<testsupport::EmulatorProcess>(args);
        ASSERT_TRUE(emulator_->ready());
        pModule = WQarnCreateInstance();
        ASSERT_NE(WQarnOpenOrvDevice(pModule, 0), 0);
        ADC_PARS_QARN block{};
        ASSERT_NE(WQarnGET_CUR_ADC_PARS(pModule, &block), 0);
        block.ChannelsQuantity = static_cast<WORD>(channels);
        for (int k = 0; k < channels; ++k) block.ControlTable[k] = static_cast<WORD>(k);
        block.AdcRate = 400.0;
        ASSERT_NE(WQarnFILL_ADC_PARS(pModule, &block), 0);
        channels_ = channels;
        RatekHz = 400.0;
        RunRatekHz = 400.0;
    }

    void TearDown() override {
        WQarnReleaseOrvDevice(pModule);
        pModule = nullptr;
        StopCommandFlag = 0;
    }

    // Runs the thread as the run control does: flags cleared, then polled while it works.
    // duringRun runs once, right after the thread has started.
    void Run(std::uint16_t blocks, int stopAfterBlocks = -1, void (*duringRun)() = nullptr) {
        data_.assign(std::size_t(blocks) * DataStep, kUntouched);
        NDataBlock = blocks;
        GlobalPtr = data_.data();
        ReadThreadErrorNumber = 0;
        IsReadThreadComplete = 0;
        BlocksDone = 0;
        DWORD tid = 0;
        HANDLE thread = CreateThread(nullptr, 8192, AdcReadThread, nullptr, 0, &tid);
        ASSERT_NE(thread, nullptr);
        if (duringRun != nullptr) duringRun();
        bool stopAsked = false;
        // No run here lasts 20 s: one that does waits for something it should not.
        for (int polls = 0; IsReadThreadComplete == 0; ++polls) {
            if (!stopAsked && stopAfterBlocks >= 0 && BlocksDone >= unsigned(stopAfterBlocks)) {
                StopCommandFlag = 1;
                stopAsked = true;
            }
            if (polls == 4000) {
                ADD_FAILURE() << "the run did not end; stopped";
                StopCommandFlag = 1;
            }
            Sleep(5);
        }
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }

    static constexpr std::int16_t kUntouched = 0x7A7A;

    void ExpectCounting(std::size_t samples) {
        for (std::size_t s = 0; s < samples; ++s)
            ASSERT_EQ(data_[s], CounterCode(s / std::size_t(channels_))) << "sample " << s;
    }

    std::unique_ptr<testsupport::EmulatorProcess> emulator_;
    std::vector<std::int16_t> data_;
    int channels_ = 1;
};

TEST_F(ReadThreadTest, EveryBlockLandsInOrder) {
    for (int channels : {1, 3, 8}) {
        Start({}, channels);
        for (std::uint16_t blocks : {1, 2, 9}) {
            Run(blocks);
            EXPECT_EQ(ReadThreadErrorNumber, 0) << channels << " channels, " << blocks << " blocks";
            EXPECT_EQ(BlocksDone, blocks);
            ExpectCounting(std::size_t(blocks) * DataStep);
        }
        TearDown();
    }
}

TEST_F(ReadThreadTest, AStopRequestEndsTheRunAfterTheCurrentBlockAndIsConsumed) {
    Start({}, 4);
    Run(30, 2);
    EXPECT_EQ(ReadThreadErrorNumber, 5);
    EXPECT_EQ(StopCommandFlag, 0);
    const unsigned copied = BlocksDone;
    EXPECT_GE(copied, 2u);
    EXPECT_LT(copied, 30u);
    ExpectCounting(std::size_t(copied) * DataStep);
}

TEST_F(ReadThreadTest, AStopWhileABlockIsAwaitedEndsTheRunWithoutWaitingForIt) {
    // The third read never completes; the stop comes while the thread waits for it.
    Start({"--fault", "stall:read,after=2"}, 2);
    Run(6, 2);
    EXPECT_EQ(ReadThreadErrorNumber, 5) << "a time-out would leave 3";
    EXPECT_EQ(BlocksDone, 2u);
    EXPECT_EQ(StopCommandFlag, 0);
    ExpectCounting(std::size_t(2) * DataStep);
    EXPECT_EQ(data_[2 * DataStep], kUntouched);
}

TEST_F(ReadThreadTest, ABlockThatCameTooLateIsNotCopiedAndTheRateTakenAtTheStartHolds) {
    // Four blocks: the last read stalls, so the final wait times out.
    Start({"--fault", "stall:read,after=3"}, 1);
    // A rate entered while the run goes must not stretch its time-out (8,192 s here).
    Run(4, -1, [] { RatekHz = 0.001; });
    EXPECT_EQ(ReadThreadErrorNumber, 3);
    EXPECT_EQ(ReadFailureCause, ERROR_SEM_TIMEOUT);
    EXPECT_EQ(BlocksDone, 3u);
    ExpectCounting(std::size_t(3) * DataStep);
    for (std::size_t s = 3 * DataStep; s < 4 * DataStep; ++s)
        ASSERT_EQ(data_[s], kUntouched) << "sample " << s << " of the block that never came";
}

// The pause between blocks must leave the next request queued long before the block
// in flight completes: DataStep / RunRatekHz ms is the time the module takes for one.
TEST(ReadThreadPause, IsTwentyMillisecondsOrAQuarterOfABlockWhicheverIsShorter) {
    struct Case {
        double rateKhz;
        DWORD pauseMs;
    };
    const Case cases[] = {
        {400.0, 5},             // a block takes 20.48 ms
        {120.0, 17},            // 68.3 ms
        {102.4, 20},            // 80 ms: a quarter is the full pause
        {24000.0 / 65535, 20},  // the slowest rate
        {1.0e9, 0},             // a block faster than a millisecond: no pause at all
        {0.0, 20},              // a damaged rate leaves the pause as it was
    };
    const double saved = RunRatekHz;
    for (const Case &c : cases) {
        RunRatekHz = c.rateKhz;
        EXPECT_EQ(BlockPause(), c.pauseMs) << c.rateKhz << " kHz";
    }
    RunRatekHz = saved;
}

TEST_F(ReadThreadTest, EachFailureLeavesItsNumber) {
    struct Case {
        const char *fault;
        unsigned short error;
        DWORD cause;  // what the module library or the kernel layer said
    };
    const Case cases[] = {
        // the first stop fails: nothing else happens
        {"refuse:stop", 1, ERROR_GEN_FAILURE},
        {"refuse:start", 6, ERROR_GEN_FAILURE},
        // DataStep / 400 kHz + 2000 ms later
        {"stall:read,after=2", 3, ERROR_SEM_TIMEOUT},
        // a completion without samples
        {"refuse:read,after=1", 2, ERROR_GEN_FAILURE},
        {"short:read,after=1", 2, ERROR_GEN_FAILURE},
        {"drop,after=2", 2, ERROR_DEVICE_NOT_CONNECTED},
        // the final stop fails after a good run
        {"refuse:stop,after=1", 1, ERROR_GEN_FAILURE},
    };
    for (const Case &c : cases) {
        Start({"--fault", c.fault}, 1);
        Run(4);
        EXPECT_EQ(ReadThreadErrorNumber, c.error) << c.fault;
        EXPECT_EQ(ReadFailureCause, c.cause) << c.fault;
        EXPECT_EQ(IsReadThreadComplete, 1);
        if (c.error == 1 && std::string(c.fault) == "refuse:stop") {
            EXPECT_TRUE(testsupport::TraceLines(emulator_->trace(), {"READ "}).empty());
        }
        TearDown();
    }
}

}  // namespace
