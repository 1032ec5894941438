// Opening a slot and identifying the module on it.
#include <cstring>

#include "tests/wrapper/wrapper_fixture.h"

namespace wrappertest {
namespace {

using IdentifyTest = ModuleTest;

// Turns each way of failing into a text that no case expects as a module name, so one comparison
// covers the call, the terminator and the name.
std::string Name(QarnModuleInterface *module) {
    char name[32];
    // Without the filling, a zero byte left on the stack could pass for the terminator the library
    // should have written.
    std::memset(name, 'x', sizeof name);
    if (!WQarnGetModuleName(module, name)) return "<failed>";
    // Must come before the return, which would otherwise read past the array in search of a
    // terminator.
    if (std::memchr(name, '\0', sizeof name) == nullptr) return "<not terminated>";
    return name;
}

TEST_F(IdentifyTest, DefaultModuleIsQarn) {
    Start();
    EXPECT_EQ(Name(module), "Qarn");
    EXPECT_NE(WQarnGetModuleHandle(module), INVALID_HANDLE_VALUE);
}

// The arguments need at least two strings, as PrintTo prints the first two.
struct NameCase {
    std::vector<std::string> args;
    std::string expected;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.args[0] << " " << c.args[1]; }

class ReportedNameTest : public ModuleTest, public ::testing::WithParamInterface<NameCase> {};

// Names other than "Qarn" are expected back unchanged, even in another case: this call reports the
// name and does not judge it.
TEST_P(ReportedNameTest, NameIsPassedOnWhole) {
    Start(GetParam().args);
    EXPECT_EQ(Name(module), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReportedNameTest,
    ::testing::Values(NameCase{{"--name", "qarn"}, "qarn"},
                      NameCase{{"--name", "Qarn2"}, "Qarn2"},
                      // The longest name the module has: 31 bytes and the terminator.
                      NameCase{{"--name", std::string(31, 'N')}, std::string(31, 'N')},
                      NameCase{{"--fault", "name:Other"}, "Other"}));

TEST_F(IdentifyTest, SlotOutsideTheRangeIsRefused) {
    Start();
    EXPECT_EQ(WQarnOpenOrvDevice(module, 128), 0);
    // A refused slot number does not touch the module that is open.
    EXPECT_EQ(Name(module), "Qarn");
}

TEST_F(IdentifyTest, EmptySlotDoesNotOpen) {
    Start();
    // Slot 1 is a valid number, so unlike the refused 128 this attempt gives up the module on slot
    // 0 even though nothing opens in its place.
    EXPECT_EQ(WQarnOpenOrvDevice(module, 1), 0);
    EXPECT_EQ(WQarnGetModuleHandle(module), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Name(module), "<failed>");
}

TEST_F(IdentifyTest, OpeningAnotherSlotClosesTheFirst) {
    Start();
    // Shares the first emulator's directory, so that both slots can be found at the same time.
    testsupport::ExtraEmulator other(emulator->dir(), 5, {"--name", "Fifth"});
    ASSERT_TRUE(other.ready());
    ASSERT_NE(WQarnOpenOrvDevice(module, 5), 0);
    EXPECT_EQ(Name(module), "Fifth");

    // Both connections to slot 0 were closed.
    EXPECT_TRUE(TraceShows(*emulator, [](const std::vector<std::string> &trace) {
        return CountLines(trace, "CLOSE ") == 2;
    }));
    // Still two, so moving to slot 5 made no further connection to slot 0.
    EXPECT_EQ(CountLines(emulator->trace(), "OPEN "), 2);
}

}  // namespace
}  // namespace wrappertest
