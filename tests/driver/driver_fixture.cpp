/*
 * Gives each driver test a loaded panel, an emulated module and ways to read back what happened. A
 * test calls StartModule, which starts the emulator and clicks the reconnect button, so the handle
 * is opened by the program's own code. Commands then show up as lines of the emulator's trace,
 * which the helpers here parse into TracedControl records and filter down to the direct channel's
 * own. The panel handle, the device handle and the last error are program globals, so SetUp resets
 * them and TearDown releases what is still open.
 */
#include "tests/driver/driver_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "acquisition/debug_run.h"
#include "devlink/module_commands.h"
#include "driver/driver_channel.h"
#include "driver/link_and_sampling.h"
#include "module/qarn.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace drivertest {
namespace {

// The value of "key=" in a trace line, up to the next blank.
std::string Field(const std::string &line, const std::string &key) {
    // The leading blank and the equals sign make the key match whole: "len" does not match inside
    // " outlen=", nor does "out" match " outlen=". A missing key gives an empty string, which the
    // numeric fields turn into 0.
    const std::string tag = " " + key + "=";
    const std::size_t at = line.find(tag);
    if (at == std::string::npos) return {};
    const std::size_t from = at + tag.size();
    // For the last field find returns npos; the length is then huge and substr cuts it at the end
    // of the line.
    return line.substr(from, line.find(' ', from) - from);
}

void PrepareOnce() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    // The final 0 keeps a platform that the environment already names.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qarn::ui::testing::EnableTesting(true);
    RegisterCallback("RECONECT_F", RECONECT_F);
    RegisterCallback("TEST_LINK_F", TEST_LINK_F);
    RegisterCallback("TEST_RUN_F", TEST_RUN_F);
    RegisterCallback("TEST_STOP_F", TEST_STOP_F);
    RegisterCallback("STOP_S_F", STOP_S_F);
}

}  // namespace

std::vector<TracedControl> TracedControls(const std::vector<std::string> &trace) {
    std::vector<TracedControl> controls;
    for (const std::string &line : trace) {
        // rfind from position 0 can match at the start of the line only, so this is a prefix test.
        if (line.rfind("CTL ", 0) != 0) continue;
        TracedControl c;
        c.code = static_cast<unsigned>(std::strtoul(Field(line, "code").c_str(), nullptr, 16));
        c.in = Field(line, "in");
        c.outlen = std::strtoul(Field(line, "outlen").c_str(), nullptr, 10);
        c.out = Field(line, "out");
        controls.push_back(c);
    }
    return controls;
}

// The request code of a DeviceRequest record's hex: its second little-endian word.
unsigned RequestCode(const std::string &in) {
    // The code needs the first four bytes, eight hex digits. A pipe reset has an empty record and
    // takes this path.
    if (in.size() < 8) return 0xFFFF;
    // The low byte comes first in the text: for "0100030001000000" the digits 03 are the low byte
    // and 00 the high one, giving 3.
    return static_cast<unsigned>(std::strtoul(in.substr(6, 2).c_str(), nullptr, 16) << 8 |
                                 std::strtoul(in.substr(4, 2).c_str(), nullptr, 16));
}

std::vector<TracedControl> DirectRequests(const std::vector<std::string> &trace) {
    std::vector<TracedControl> direct;
    for (const TracedControl &c : TracedControls(trace)) {
        // The reconnect button opens the module too: its library's commands are not ours.
        const unsigned request = RequestCode(c.in);
        if (c.code == qarn::CTL_DEVICE_REQUEST && request >= qarn::kCmdGetName &&
            request <= qarn::kCmdTtlOut)
            continue;
        if (c.code == qarn::CTL_DEVICE_REQUEST || c.code == qarn::CTL_PIPE_RESET)
            direct.push_back(c);
    }
    return direct;
}

bool TraceHas(const std::vector<std::string> &trace, const std::string &needle) {
    for (const std::string &line : trace)
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

bool WaitForTrace(const testsupport::EmulatorProcess &emulator, const std::string &needle) {
    // Up to 200 looks, 10 ms apart: about two seconds before giving up.
    for (int i = 0; i < 200; ++i) {
        if (TraceHas(emulator.trace(), needle)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string Hex(const unsigned char *bytes, std::size_t count) {
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        text += pair;
    }
    return text;
}

void DriverTest::SetUp() {
    PrepareOnce();
    ManualPanelHandle = LoadPanel(0, DRIVER_PANEL_FILE, MAIN_PANEL);
    ASSERT_GT(ManualPanelHandle, 0);
    // Null stands for a channel that was never opened; a reconnect that finds no device leaves
    // INVALID_HANDLE_VALUE instead. The link test words its status differently for the two.
    hDevice = nullptr;
    LastErrorNumber = 0;
    // Drops message boxes left from an earlier test, so a test can count its own.
    qarn::ui::testing::TakeMessages();
}

void DriverTest::TearDown() {
    // The module and the direct handle are closed while the emulator still runs; it goes last.
    CloseQarn();
    if (hDevice != nullptr && hDevice != INVALID_HANDLE_VALUE) CloseHandle(hDevice);
    hDevice = nullptr;
    DiscardPanel(ManualPanelHandle);
    emulator_.reset();
}

// A failed assertion in here returns from this function only, and the test body goes on. On a
// repeated call the new emulator is constructed before the assignment destroys the old one.
void DriverTest::StartModule(std::vector<std::string> args) {
    emulator_ = std::make_unique<testsupport::EmulatorProcess>(std::move(args));
    ASSERT_TRUE(emulator_->ready());
    ASSERT_EQ(Click(kReconnectButton), 0);
    ASSERT_NE(hDevice, INVALID_HANDLE_VALUE);
}

int DriverTest::Click(int control) {
    return qarn::ui::testing::Click(ManualPanelHandle, control);
}

std::string DriverTest::Message() {
    char text[256] = "";
    GetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, text, sizeof text);
    return text;
}

std::string DriverTest::StatusText() {
    char text[512] = "";
    GetCtrlVal(ManualPanelHandle, MAIN_STATUS_TEXT, text, sizeof text);
    return text;
}

int DriverTest::StatusColor() {
    // Stays -1 if nothing is written, which equals none of the colours the tests compare with.
    int color = -1;
    GetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, &color);
    return color;
}

int DriverTest::ErrorColor() {
    int color = -1;
    GetCtrlAttribute(ManualPanelHandle, MAIN_ERROR_LED, ATTR_INDICATOR_COLOR, &color);
    return color;
}

}  // namespace drivertest
