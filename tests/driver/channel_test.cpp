// One control request at a time through OrvDeviceIoControl, with the driver's faults.
#include <gtest/gtest.h>

#include <string>

#include "devlink/module_commands.h"
#include "driver/commands.h"
#include "driver/driver_channel.h"
#include "state/shared_state.h"
#include "tests/driver/driver_fixture.h"

namespace drivertest {
namespace {

// A fault given to the emulator for one memory read, and whether a cancel must follow it.
struct FaultCase {
    const char *name;
    const char *fault;
    bool cancelled;  // the request was still with the driver when the wait ended
};

void PrintTo(const FaultCase &c, std::ostream *os) {
    *os << c.name;
}

// Each fault hits the first memory read only; the second must find the channel clean.
const FaultCase kFaults[] = {
    {"NeverCompletes", "stall:mem,times=1", true},
    {"CompletesAfterTheTimeOut", "late:mem:1500,times=1", true},
    {"CompletesShort", "short:mem,times=1", false},
    {"IsRefused", "refuse:mem,times=1", false},
};

class FailedRequestTest : public DriverTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FailedRequestTest, FailsWith1001AndLeavesTheChannelUsable) {
    StartModule({"--fault", GetParam().fault});
    BYTE reply[2] = {};
    EXPECT_EQ(GetArray(reply, 2, 0), 1);
    EXPECT_EQ(LastErrorNumber, 1001);
    // A short or refused request has already completed, so there is nothing to cancel; the trace
    // is checked only for those that outlast the wait.
    if (GetParam().cancelled) {
        EXPECT_TRUE(WaitForTrace(*emulator_, "CANCEL c=1 dropped=1"));
    }

    // A fresh zeroed buffer, so 3 and 4 can come only from the second request and not from a late
    // answer to the first.
    BYTE again[2] = {};
    EXPECT_EQ(GetArray(again, 2, 0), 0);
    EXPECT_EQ(again[0], 3);
    EXPECT_EQ(again[1], 4);
}

INSTANTIATE_TEST_SUITE_P(Driver, FailedRequestTest, ::testing::ValuesIn(kFaults), CaseName());

TEST_F(DriverTest, AnAnswerWithinTheTimeOutCounts) {
    // The delay of 300 fits within the wait, whereas the 1500 in kFaults outlasts it.
    StartModule({"--fault", "late:mem:300"});
    BYTE reply[2] = {};
    EXPECT_EQ(GetArray(reply, 2, 0), 0);
    EXPECT_EQ(reply[0], 3);
}

TEST_F(DriverTest, PipeResetGoesWithoutBuffers) {
    StartModule();
    EXPECT_EQ(OrvDeviceIoControl(qarn::CTL_PIPE_RESET, nullptr, 0, nullptr, 0, TimeOut), 0);
    const auto sent = DirectRequests(emulator_->trace());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, qarn::CTL_PIPE_RESET);
    EXPECT_EQ(sent[0].in, "");
    EXPECT_EQ(sent[0].outlen, 0u);
}

TEST_F(DriverTest, BeforeTheFirstReconnectEveryRequestFails) {
    // The emulator runs, but StartModule is not called, so hDevice is still null. The request must
    // fail with 1001 and send nothing.
    emulator_ = std::make_unique<testsupport::EmulatorProcess>();
    ASSERT_TRUE(emulator_->ready());
    ASSERT_EQ(hDevice, nullptr);
    EXPECT_EQ(SetStartStop(1), 1);
    EXPECT_EQ(LastErrorNumber, 1001);
    EXPECT_TRUE(DirectRequests(emulator_->trace()).empty());
}

TEST_F(DriverTest, WithNoDeviceFoundRequestsFailAtOnceAndLeaveTheErrorNumber) {
    hDevice = INVALID_HANDLE_VALUE;
    // The 77 is just a marker. With an invalid handle both commands return 1 and leave the number
    // alone, unlike the null handle above, which sets 1001.
    LastErrorNumber = 77;
    EXPECT_EQ(SetStartStop(1), 1);
    EXPECT_EQ(QarnSetDac(5), 1);
    EXPECT_EQ(LastErrorNumber, 77);
}

}  // namespace
}  // namespace drivertest
