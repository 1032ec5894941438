// The main panel's life cycle: loaded with the settings, shown, run until the quit
// button releases the module.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/life_cycle.h"
#include "module/qarn.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/failure_text.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"
#include "tests/support/program_env.h"

namespace {

class LifeCycleTest : public ::testing::Test {
  protected:
    // Each test works in an empty directory of its own: test.uir is there only if CopyPanelFile()
    // put it there, and the settings file named in cfg_file does not exist.
    void SetUp() override {
        testsupport::PrepareProgram();
        qarn::ui::testing::TakeMessages();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        std::snprintf(cfg_file, sizeof cfg_file, "%s/qarntest.cfg", dir_.path().c_str());
    }
    // The old directory is restored while dir_ still exists, as members are destroyed only after
    // TearDown. Closing the module here covers tests that stopped halfway.
    void TearDown() override {
        std::filesystem::current_path(previous_);
        CloseQarn();
    }
    void CopyPanelFile() {
        std::filesystem::copy_file(testsupport::PanelFilePath(), dir_.file("test.uir"));
    }
    testsupport::TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(LifeCycleTest, RunsUntilTheQuitButtonAndReleasesTheModule) {
    testsupport::EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    CopyPanelFile();
    ASSERT_EQ(InitQarn(), 0);
    NPoints = 777;
    AllChanDraw = 1;
    bool checked = false;
    std::string status;
    // LoadManualPanel() returns only after the quit, so the checks are queued beforehand and run
    // inside its event loop. The last of them clicks the button that ends the loop.
    QTimer::singleShot(0, [&] {
        int points = 0, all = 0;
        GetCtrlVal(ManualPanelHandle, MAIN_POINTS, &points);
        GetCtrlVal(ManualPanelHandle, MAIN_ALL_CHAN_DRAW, &all);
        EXPECT_EQ(points, 777);
        EXPECT_EQ(all, 1);
        // The text is copied while the panel is up and compared after the return.
        status = testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
        checked = true;
        qarn::ui::testing::Click(ManualPanelHandle, 125);  // the quit button
    });
    EXPECT_EQ(LoadManualPanel(), 0);
    // Shows that the queued checks did run; without it, an early return of LoadManualPanel() would
    // skip them unnoticed.
    EXPECT_TRUE(checked);
    EXPECT_EQ(QarnInitOk, 0);
    EXPECT_EQ(pModule, nullptr);
    // No settings file yet: no box, the status line says so and the start values stay.
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());
    EXPECT_EQ(status, std::string("Файла настроек ") + cfg_file +
                          " ещё нет: действуют настройки по умолчанию");
    EXPECT_EQ(NPoints, 777);
    AllChanDraw = 0;
}

TEST_F(LifeCycleTest, WithoutAModuleTheStatusLineSaysWhatToDo) {
    CopyPanelFile();
    // Makes sure that no module is open, so the status line must carry two messages: the advice
    // about the module first, then the missing settings file on a line of its own.
    CloseQarn();
    std::string status;
    QTimer::singleShot(0, [&] {
        status = testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
        qarn::ui::testing::Click(ManualPanelHandle, 125);
    });
    EXPECT_EQ(LoadManualPanel(), 0);
    EXPECT_EQ(status, std::string(kNoModuleText) + "\nФайла настроек " + cfg_file +
                          " ещё нет: действуют настройки по умолчанию");
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());
}

TEST_F(LifeCycleTest, ClosingTheMainWindowReleasesTheModuleAndEndsTheProgram) {
    testsupport::EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    CopyPanelFile();
    ASSERT_EQ(InitQarn(), 0);
    // The window is closed in place of the button being clicked, and the outcome must be the same:
    // the loop ends and the module is released.
    QTimer::singleShot(
        0, [] { qarn::ui::testing::Widget(ManualPanelHandle, MAIN_GRAPH)->window()->close(); });
    EXPECT_EQ(LoadManualPanel(), 0);
    EXPECT_EQ(QarnInitOk, 0);
    EXPECT_EQ(pModule, nullptr);
}

// CopyPanelFile() is left out on purpose. The load fails before any event loop starts, so no timer
// is needed to end it.
TEST_F(LifeCycleTest, AMissingPanelFileEndsSilently) {
    EXPECT_EQ(LoadManualPanel(), -1);
    EXPECT_LT(ManualPanelHandle, 0);
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());
}

TEST_F(LifeCycleTest, QuitDuringARunAsksItToStopAndWaitsForItsEnd) {
    testsupport::EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    CopyPanelFile();
    ASSERT_EQ(InitQarn(), 0);
    // The panel is loaded directly, without LoadManualPanel(), so no event loop runs and Done()
    // can be called by hand.
    ManualPanelHandle = LoadPanel(0, "test.uir", MAIN_PANEL);
    ASSERT_GT(ManualPanelHandle, 0);
    // The flag alone plays the part of a run in progress. Done() must then put the quit off: it
    // sets QuitPending and StopCommandFlag, and leaves the module open.
    AcquisitionBusy = 1;
    StopCommandFlag = 0;
    EXPECT_EQ(Done(ManualPanelHandle, 125, EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_EQ(QuitPending, 1);
    EXPECT_EQ(QarnInitOk, 1) << "the module stays open while the run uses it";
    EXPECT_EQ(StopCommandFlag, 1) << "the run is asked to end";
    EXPECT_EQ(testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT), "Завершение…");
    // These flags are global; a pending quit or a busy run left set would carry over into later
    // tests.
    AcquisitionBusy = 0;
    QuitPending = 0;
    StopCommandFlag = 0;
}

}  // namespace
