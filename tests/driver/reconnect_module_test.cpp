// The reconnect button also opens the module when no identified module answers: a
// module started (or restarted) after the program is found without a restart, and the
// status line says what was found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "module/qarn.h"
#include "platform/ui/ui_testing.h"
#include "state/failure_text.h"
#include "state/shared_state.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/temp_dir.h"

namespace drivertest {
namespace {

const char kFound[] = "Модуль «Qarn» подключён; прямой канал открыт (OrvDevUsb0)";

class ReconnectModuleTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        CloseQarn();
        AcquisitionBusy = 0;
    }
    void TearDown() override {
        AcquisitionBusy = 0;
        DriverTest::TearDown();
    }
    void NoDevices() { setenv("ORVDEV_DIR", empty_.path().c_str(), 1); }
    testsupport::TempDir empty_;
};

TEST_F(ReconnectModuleTest, AModuleStartedAfterTheProgramIsFound) {
    NoDevices();
    ASSERT_EQ(InitQarn(), 1);  // start-up found none
    ASSERT_EQ(Click(kReconnectButton), 0);
    EXPECT_EQ(QarnInitOk, 0);
    EXPECT_EQ(StatusText(),
              std::string(kNoModuleText) + "; прямой канал не открыт: устройство не найдено");
    const auto boxes = qarn::ui::testing::TakeMessages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No usb found");

    emulator_ = std::make_unique<testsupport::EmulatorProcess>();
    ASSERT_TRUE(emulator_->ready());
    ASSERT_EQ(Click(kReconnectButton), 0);
    EXPECT_EQ(QarnInitOk, 1);
    EXPECT_STREQ(ModuleName, "Qarn");
    EXPECT_EQ(StatusText(), kFound);
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());
    // The module library works on it: the program needs no restart.
    WORD lines = 0xFFFF;
    EXPECT_NE(WQarnTTL_IN(pModule, &lines), 0);
}

TEST_F(ReconnectModuleTest, AModuleThatAnswersIsKept) {
    StartModule();
    ASSERT_EQ(QarnInitOk, 1);
    QarnModuleInterface *const opened = pModule;
    ASSERT_EQ(Click(kReconnectButton), 0);
    EXPECT_EQ(pModule, opened);
    EXPECT_EQ(QarnInitOk, 1);
    EXPECT_EQ(StatusText(), kFound);
}

// The old module is gone for good and another is up: the re-check finds the first one
// dead, and the new one is opened.
TEST_F(ReconnectModuleTest, AModuleThatNoLongerAnswersIsReplaced) {
    StartModule();
    ASSERT_EQ(QarnInitOk, 1);
    emulator_.reset();
    emulator_ = std::make_unique<testsupport::EmulatorProcess>();  // another directory
    ASSERT_TRUE(emulator_->ready());
    ASSERT_EQ(Click(kReconnectButton), 0);
    EXPECT_EQ(QarnInitOk, 1);
    EXPECT_EQ(StatusText(), kFound);
    EXPECT_EQ(TestLinkQarn(), 0);
    EXPECT_TRUE(WaitForTrace(*emulator_, "OPEN c=3")) << "the new module was opened";
}

TEST_F(ReconnectModuleTest, AModuleOfAnotherNameIsNamed) {
    StartModule({"--name", "Qarn2"});
    EXPECT_EQ(QarnInitOk, 0);
    EXPECT_EQ(StatusText(),
              "Найден модуль «Qarn2», а программа работает только с «Qarn»; прямой "
              "канал открыт (OrvDevUsb0)");
}

// A run uses the module it has: the button must not release it under the run.
TEST_F(ReconnectModuleTest, DuringARunTheModuleIsLeftAlone) {
    NoDevices();
    InitQarn();
    QarnModuleInterface *const held = pModule;
    emulator_ = std::make_unique<testsupport::EmulatorProcess>();
    ASSERT_TRUE(emulator_->ready());
    AcquisitionBusy = 1;
    ASSERT_EQ(Click(kReconnectButton), 0);
    EXPECT_EQ(pModule, held);
    EXPECT_EQ(QarnInitOk, 0);
    EXPECT_NE(hDevice, INVALID_HANDLE_VALUE) << "the direct channel is opened as ever";
    EXPECT_EQ(StatusText(),
              "Модуль занят сбором данных и не переоткрыт; прямой канал открыт (OrvDevUsb0)");
}

}  // namespace
}  // namespace drivertest
