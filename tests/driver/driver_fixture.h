// The direct channel set up for a test: a small panel with the controls its callbacks
// touch, a real emulator, and the handle the reconnect button opens.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/emulator_process.h"

namespace drivertest {

// Buttons of driver_panel.uir.
constexpr int kReconnectButton = 118;
constexpr int kTestLinkButton = 119;
constexpr int kTestRunButton = 120;
constexpr int kTestStopButton = 121;
constexpr int kStopButton = 111;

// An indicator's colour as the panel file leaves it: neither green nor red.
constexpr int kColorUntouched = 0x808080;

// One control request as the emulator's trace records it (hex in upper case).
struct TracedControl {
    unsigned code = 0;
    std::string in;
    std::size_t outlen = 0;
    std::string out;
};

std::vector<TracedControl> TracedControls(const std::vector<std::string> &trace);
// The direct commands (CTL_DEVICE_REQUEST) and pipe resets only, without the module
// library's commands that the reconnect button's opening of the module sends.
std::vector<TracedControl> DirectRequests(const std::vector<std::string> &trace);
bool TraceHas(const std::vector<std::string> &trace, const std::string &needle);
// The emulator writes some lines after our call has returned (a cancel, a close):
// polls briefly for one.
bool WaitForTrace(const testsupport::EmulatorProcess &emulator, const std::string &needle);
std::string Hex(const unsigned char *bytes, std::size_t count);

// Names a parameterised case after the `name` of its parameter.
struct CaseName {
    template <typename T>
    std::string operator()(const ::testing::TestParamInfo<T> &c) const {
        return c.param.name;
    }
};

class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the emulator on slot 0 and presses the reconnect button.
    void StartModule(std::vector<std::string> args = {});
    int Click(int control);
    std::string Message();
    // The status line beside the lights.
    std::string StatusText();
    int StatusColor();
    int ErrorColor();

    std::unique_ptr<testsupport::EmulatorProcess> emulator_;
};

}  // namespace drivertest
