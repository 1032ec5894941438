// Every entry point fails, without touching it, on an interface that cannot be used.
#include <algorithm>
#include <iterator>

#include "tests/wrapper/wrapper_fixture.h"

namespace wrappertest {
namespace {

// Each entry point with valid further arguments; true when it reported success.
struct EntryPoint {
    const char *name;
    // Every function maps its own failure value to false: INVALID_HANDLE_VALUE for the handle, 0
    // for the rest. They capture nothing, which is what lets them convert to a plain pointer.
    bool (*call)(QarnModuleInterface *);
};

std::int16_t sampleBuffer[64];

// NoModuleOpen leaves out two entries by their text, so a change to "OpenOrvDevice" or
// "ReleaseOrvDevice" here has to be made there too.
const EntryPoint kEntryPoints[] = {
    {"OpenOrvDevice", [](QarnModuleInterface *m) { return WQarnOpenOrvDevice(m, 0) != 0; }},
    {"GetModuleHandle",
     [](QarnModuleInterface *m) { return WQarnGetModuleHandle(m) != INVALID_HANDLE_VALUE; }},
    {"GetModuleName",
     [](QarnModuleInterface *m) {
         char name[32];
         return WQarnGetModuleName(m, name) != 0;
     }},
    {"GET_CUR_ADC_PARS",
     [](QarnModuleInterface *m) {
         ADC_PARS_QARN pars{};
         return WQarnGET_CUR_ADC_PARS(m, &pars) != 0;
     }},
    {"FILL_ADC_PARS",
     [](QarnModuleInterface *m) {
         ADC_PARS_QARN pars{};
         // One channel at 100 kHz is a block the module would accept. A zeroed block would be
         // refused for its own sake, and the test would pass whatever the interface was.
         pars.ChannelsQuantity = 1;
         pars.AdcRate = 100;
         return WQarnFILL_ADC_PARS(m, &pars) != 0;
     }},
    {"START_ADC", [](QarnModuleInterface *m) { return WQarnSTART_ADC(m) != 0; }},
    {"STOP_ADC", [](QarnModuleInterface *m) { return WQarnSTOP_ADC(m) != 0; }},
    {"ReadData",
     [](QarnModuleInterface *m) {
         OVERLAPPED overlapped{};
         IO_REQUEST_ORVUSBAPI request{sampleBuffer, 64, 0, &overlapped, 100};
         return WQarnReadData(m, &request) != 0;
     }},
    {"ADC_SAMPLE",
     [](QarnModuleInterface *m) {
         std::int16_t code = 0;
         return WQarnADC_SAMPLE(m, &code, 0) != 0;
     }},
    {"DAC_SAMPLE",
     [](QarnModuleInterface *m) {
         std::int16_t code = 0;
         return WQarnDAC_SAMPLE(m, &code, 0) != 0;
     }},
    {"TTL_IN",
     [](QarnModuleInterface *m) {
         WORD lines = 0;
         return WQarnTTL_IN(m, &lines) != 0;
     }},
    {"TTL_OUT", [](QarnModuleInterface *m) { return WQarnTTL_OUT(m, 1) != 0; }},
    {"ReleaseOrvDevice", [](QarnModuleInterface *m) { return WQarnReleaseOrvDevice(m) != 0; }},
};

TEST(InterfaceTest, NullInterface) {
    for (const auto &entry : kEntryPoints) EXPECT_FALSE(entry.call(nullptr)) << entry.name;
}

// The successful open shows that the module was within reach, so the failures after the release
// come from the interface alone. The table's last entry makes this a second release, which must
// fail as well.
TEST(InterfaceTest, ReleasedInterface) {
    testsupport::EmulatorProcess emulator;  // a module it could reach if it wrongly tried
    ASSERT_TRUE(emulator.ready());
    QarnModuleInterface *module = WQarnCreateInstance();
    ASSERT_NE(WQarnOpenOrvDevice(module, 0), 0);
    ASSERT_NE(WQarnReleaseOrvDevice(module), 0);
    for (const auto &entry : kEntryPoints) EXPECT_FALSE(entry.call(module)) << entry.name;
}

TEST(InterfaceTest, PointerNeverHandedOut) {
    // Garbage where an interface would be: it must not be read, let alone written.
    alignas(64) unsigned char foreign[512];
    // A pattern without zero bytes, so that clearing a field or a flag in it would show.
    std::fill(std::begin(foreign), std::end(foreign), 0xA5);
    auto *module = reinterpret_cast<QarnModuleInterface *>(foreign);
    for (const auto &entry : kEntryPoints) EXPECT_FALSE(entry.call(module)) << entry.name;
    // An assertion rather than an expectation: it stops at the first changed byte instead of
    // reporting up to 512 of them.
    for (unsigned char byte : foreign) ASSERT_EQ(byte, 0xA5);
}

TEST(InterfaceTest, NoModuleOpen) {
    // The device directory exists and holds a module, so opening slot 0 fails because that slot is
    // empty and not for want of a directory.
    testsupport::EmulatorProcess emulator({}, 3);  // a module on another slot
    ASSERT_TRUE(emulator.ready());
    QarnModuleInterface *module = WQarnCreateInstance();
    ASSERT_NE(module, nullptr);
    // Skips opening and releasing: the interface is live but holds no module.
    for (const auto &entry : kEntryPoints) {
        const std::string name = entry.name;
        // Releasing inside the loop would end the interface, and any later entry would then fail
        // for that reason instead of for the lack of a module.
        if (name == "OpenOrvDevice" || name == "ReleaseOrvDevice") continue;
        EXPECT_FALSE(entry.call(module)) << entry.name;
    }
    EXPECT_FALSE(WQarnOpenOrvDevice(module, 0));  // nothing on slot 0
    EXPECT_FALSE(WQarnGetModuleHandle(module) != INVALID_HANDLE_VALUE);
    // Releasing succeeds although no module was ever opened: what it ends is the interface, not
    // just a connection.
    EXPECT_NE(WQarnReleaseOrvDevice(module), 0);
    EXPECT_EQ(WQarnReleaseOrvDevice(module), 0);  // once only
}

// Both interfaces hold the same slot, the case where releasing one could most easily disturb the
// other.
TEST(InterfaceTest, InterfacesAreIndependent) {
    testsupport::EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    QarnModuleInterface *first = WQarnCreateInstance();
    QarnModuleInterface *second = WQarnCreateInstance();
    ASSERT_NE(first, second);
    ASSERT_NE(WQarnOpenOrvDevice(first, 0), 0);
    ASSERT_NE(WQarnOpenOrvDevice(second, 0), 0);
    ASSERT_NE(WQarnReleaseOrvDevice(first), 0);
    WORD lines = 0;
    // The second interface must still reach the module through its own connection after the first
    // has gone.
    EXPECT_NE(WQarnTTL_IN(second, &lines), 0);
    EXPECT_EQ(WQarnTTL_IN(first, &lines), 0);
    WQarnReleaseOrvDevice(second);
}

}  // namespace
}  // namespace wrappertest
