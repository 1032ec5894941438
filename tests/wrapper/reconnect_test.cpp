// A link that vanished is reopened on the same slot by the next command.
#include <filesystem>

#include "devlink/module_commands.h"
#include "tests/support/trace_tools.h"
#include "tests/wrapper/wrapper_fixture.h"

namespace wrappertest {
namespace {

using ReconnectTest = ModuleTest;

// A killed emulator leaves its socket behind; removing it lets the wait for the new
// one's socket mean what it says.
void KillLeavingNoSocket(testsupport::EmulatorProcess &emulator) {
    emulator.kill();
    std::filesystem::remove(emulator.socketPath());
}

bool NameIsQarn(QarnModuleInterface *module) {
    char name[32] = {};
    return WQarnGetModuleName(module, name) && std::string(name) == "Qarn";
}

TEST_F(ReconnectTest, DroppedStreamConnectionIsReopenedForTheNextRun) {
    Start({"--unpaced", "--signal", "0:counter", "--fault", "drop,after=2"});
    ASSERT_TRUE(Configure(module, {0}, 400, 0));
    const StreamOutcome dropped = Stream(module, 6, 2000);
    EXPECT_FALSE(dropped.ok);

    // The next pass, from its configuration on, works on fresh connections.
    ASSERT_TRUE(Configure(module, {0}, 400, 0));
    const StreamOutcome next = Stream(module, 6, 2000);
    ASSERT_TRUE(next.ok) << next.failure;
    EXPECT_EQ(CheckFrames(next.samples, {kCounter}), "");
    EXPECT_EQ(CountLines(emulator->trace(), "OPEN "), 4);
}

TEST_F(ReconnectTest, RestartedEmulatorIsFoundAgain) {
    Start({"--unpaced", "--signal", "0:counter"});
    ASSERT_TRUE(NameIsQarn(module));
    const std::string dir = emulator->dir();
    KillLeavingNoSocket(*emulator);

    // Gone: the call that finds out fails, so does the next while nothing answers.
    EXPECT_FALSE(NameIsQarn(module));
    EXPECT_FALSE(NameIsQarn(module));
    EXPECT_EQ(WQarnGetModuleHandle(module), INVALID_HANDLE_VALUE);

    testsupport::ExtraEmulator restarted(dir, 0, {"--unpaced", "--signal", "0:counter"});
    ASSERT_TRUE(restarted.ready());
    EXPECT_TRUE(NameIsQarn(module));
    ASSERT_TRUE(Configure(module, {0}, 400, 0));
    const StreamOutcome out = Stream(module, 4, 2000);
    ASSERT_TRUE(out.ok) << out.failure;
    EXPECT_EQ(CheckFrames(out.samples, {kCounter}), "");
}

TEST_F(ReconnectTest, AModuleRestartedWhileIdleAnswersTheVeryNextCommand) {
    Start({"--unpaced", "--signal", "0:counter"});
    ASSERT_TRUE(NameIsQarn(module));
    const std::string dir = emulator->dir();
    KillLeavingNoSocket(*emulator);
    testsupport::ExtraEmulator restarted(dir, 0, {"--unpaced", "--signal", "0:counter"});
    ASSERT_TRUE(restarted.ready());

    // Nothing was asked while it was gone: the first command finds the old link dead,
    // and goes again on a fresh one.
    EXPECT_TRUE(NameIsQarn(module));
    ASSERT_TRUE(Configure(module, {0}, 400, 0));
    const StreamOutcome out = Stream(module, 4, 2000);
    ASSERT_TRUE(out.ok) << out.failure;
    EXPECT_EQ(CheckFrames(out.samples, {kCounter}), "");
}

TEST_F(ReconnectTest, AStartIsNotRepeatedOnAFreshLink) {
    Start();
    ASSERT_TRUE(Configure(module, {0}, 400, 0));
    const std::string dir = emulator->dir();
    KillLeavingNoSocket(*emulator);
    const std::string trace = dir + "/restarted.txt";
    testsupport::ExtraEmulator restarted(dir, 0, {"--trace", trace});
    ASSERT_TRUE(restarted.ready());

    // The restarted module has its power-on parameters, not those filled before.
    EXPECT_EQ(WQarnSTART_ADC(module), 0);
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    ADC_PARS_QARN pars{};
    EXPECT_NE(WQarnGET_CUR_ADC_PARS(module, &pars), 0);  // on the reopened link
    EXPECT_EQ(pars.AdcRate, 120.0);
    const std::string lines = testsupport::ReadFileBytes(trace);
    EXPECT_EQ(lines.find(testsupport::RequestHex(0, qarn::kCmdStartAdc, 0)), std::string::npos)
        << lines;
}

TEST_F(ReconnectTest, ReadDataDoesNotReconnect) {
    Start();
    const std::string dir = emulator->dir();
    KillLeavingNoSocket(*emulator);
    EXPECT_FALSE(NameIsQarn(module));  // learns that the link is gone

    testsupport::ExtraEmulator restarted(dir, 0);
    ASSERT_TRUE(restarted.ready());
    std::int16_t buffer[16];
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    IO_REQUEST_ORVUSBAPI request{buffer, 16, 0, &overlapped, 100};
    EXPECT_EQ(WQarnReadData(module, &request), 0);
    CloseHandle(overlapped.hEvent);
    EXPECT_TRUE(NameIsQarn(module));
}

}  // namespace
}  // namespace wrappertest
