// A main panel over a real emulator process, with the module open: the program's runs
// go through the wrapper, the kernel layer and the device link as in use.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/emulator_process.h"
#include "tests/support/fake_module.h"

class AcquisitionTest : public ::testing::Test {
public:
    // Enables exactly these channels, all in range `gain`, and sets the point count.
    static void Channels(std::initializer_list<int> channels, int points, int gain = 0);

protected:
    // Starts the emulator with these arguments, loads the panel and opens the module.
    void Start(std::vector<std::string> emulatorArgs);
    // The same with a module that answers as the test says.
    void StartFake(testsupport::FakeModule::Answer answer);
    void TearDown() override;

    int StatusColor() const;
    int ErrorColor() const;
    std::vector<std::string> Trace() const { return emulator_->trace(); }

    std::unique_ptr<testsupport::EmulatorProcess> emulator_;
    std::unique_ptr<testsupport::FakeModule> fake_;

private:
    void OpenModule();
};

using testsupport::CounterCode;

// Every channel counting, for continuity checks.
std::vector<std::string> AllCounters();
