// Opening, identifying and releasing the module against real emulator processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "module/qarn.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::EmulatorProcess;
using testsupport::ExtraEmulator;

// A plain substring search over each line, so a needle such as "OPEN" matches wherever it stands;
// an empty trace gives false.
bool TraceHas(const std::vector<std::string> &trace, const std::string &needle) {
    return std::any_of(trace.begin(), trace.end(),
                       [&](const std::string &line) { return line.find(needle) != std::string::npos; });
}

class ConnectionTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so an interface kept by one test does not reach the next
    // through the module's globals.
    void TearDown() override { CloseQarn(); }
};

TEST_F(ConnectionTest, OpensAndIdentifiesTheModule) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    EXPECT_EQ(InitQarn(), 0);
    EXPECT_EQ(QarnInitOk, 1);
    EXPECT_STREQ(ModuleName, "Qarn");
    EXPECT_NE(ModuleHandle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(TestLinkQarn(), 0);
}

TEST_F(ConnectionTest, TheLowestSlotWithAModuleWins) {
    EmulatorProcess high({}, 3);
    ASSERT_TRUE(high.ready());
    // Joining the directory of the first emulator puts slots 2 and 3 before the same search. The
    // one started first holds the higher slot, so start order cannot explain the result.
    ExtraEmulator low(high.dir(), 2, {"--name", "Qarn"});
    ASSERT_TRUE(low.ready());
    EXPECT_EQ(InitQarn(), 0);
    EXPECT_FALSE(TraceHas(high.trace(), "OPEN")) << "slot 3 must not be tried after slot 2";
}

TEST_F(ConnectionTest, AModuleOnALaterSlotIsFound) {
    EmulatorProcess emulator({}, 5);
    ASSERT_TRUE(emulator.ready());
    EXPECT_EQ(InitQarn(), 0);
    EXPECT_TRUE(TraceHas(emulator.trace(), "OPEN"));
}

TEST_F(ConnectionTest, AnyOtherNameIsRejectedThoughOpened) {
    // These differ from "Qarn" only in case or by a suffix, so a case-blind or prefix comparison
    // would accept one of them.
    for (const char *name : {"qarn", "Qarn2", "QARN"}) {
        EmulatorProcess emulator({"--name", name});
        ASSERT_TRUE(emulator.ready()) << name;
        EXPECT_EQ(InitQarn(), 1) << name;
        EXPECT_EQ(QarnInitOk, 0);
        EXPECT_NE(pModule, nullptr) << "the interface stays until the next CloseQarn";
        CloseQarn();
    }
}

TEST_F(ConnectionTest, NoModuleTriesEverySlotAndKeepsTheInterface) {
    testsupport::TempDir empty;
    // Overwriting whatever directory was set points the search at one with no emulator in it.
    setenv("ORVDEV_DIR", empty.path().c_str(), 1);
    EXPECT_EQ(InitQarn(), 1);
    EXPECT_EQ(QarnInitOk, 0);
    EXPECT_NE(pModule, nullptr);
}

TEST_F(ConnectionTest, CloseTwiceReleasesOnce) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    ASSERT_EQ(InitQarn(), 0);
    EXPECT_EQ(CloseQarn(), 0);
    EXPECT_EQ(pModule, nullptr);
    EXPECT_EQ(QarnInitOk, 0);
    // The second call meets a null pModule and must still report success.
    EXPECT_EQ(CloseQarn(), 0);
    EXPECT_EQ(pModule, nullptr);
}

TEST_F(ConnectionTest, TheLinkCheckOnAReleasedConnectionFailsAtOnce) {
    CloseQarn();
    EXPECT_EQ(TestLinkQarn(), 1);
    EXPECT_EQ(pModule, nullptr);
}

TEST_F(ConnectionTest, AModuleThatVanishesIsReleasedByTheLinkCheck) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    ASSERT_EQ(InitQarn(), 0);
    // The process dies after a successful open, so the globals still claim a connection until the
    // link check finds out.
    emulator.kill();
    EXPECT_EQ(TestLinkQarn(), 1);
    EXPECT_EQ(pModule, nullptr);
    EXPECT_EQ(QarnInitOk, 0);
}

}  // namespace
