// The program's keys: start and stop, save and load, quit, help; Escape closes the
// synchronisation panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <filesystem>

#include "module/qarn.h"
#include "panels/synchro.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/program_env.h"
#include "tests/support/temp_dir.h"

namespace {

class KeysTest : public ::testing::Test {
  protected:
    // Messages and file dialogs recorded earlier are taken away first, because the tests count
    // exactly one of each. The cleared flags describe a program with no data and no run.
    void SetUp() override {
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        qarn::ui::testing::TakeMessages();
        qarn::ui::testing::TakeFileDialogs();
        DataOn = 0;
        RunMode = 0;
        AcquisitionBusy = 0;
        window_ = Activate(ManualPanelHandle, MAIN_GRAPH);
    }
    void TearDown() override {
        RunMode = 0;
        DiscardPanel(ManualPanelHandle);
    }
    // Keyboard shortcuts work only in the active window, so the panel is shown and the test waits
    // for its activation before any key is sent.
    static QWidget *Activate(int panel, int control) {
        DisplayPanel(panel);
        QWidget *window = qarn::ui::testing::Widget(panel, control)->window();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    QWidget *window_ = nullptr;
};

TEST_F(KeysTest, SpaceOrF5StartsAndEscapeStops) {
    // The focus is put on the graph, since a focused button or input field would take Space for
    // itself.
    qarn::ui::testing::Widget(ManualPanelHandle, MAIN_GRAPH)->setFocus();
    QTest::keyClick(window_, Qt::Key_F5);
    EXPECT_EQ(RunMode, 1);
    EXPECT_EQ(RunType, 1) << "streaming runs";
    QTest::keyClick(window_, Qt::Key_Escape);
    EXPECT_EQ(RunMode, 0);
    // Space is sent to the graph itself, while F5 and Escape went to the window.
    QTest::keyClick(qarn::ui::testing::Widget(ManualPanelHandle, MAIN_GRAPH), Qt::Key_Space);
    EXPECT_EQ(RunMode, 1);
}

TEST_F(KeysTest, CtrlSSavesCtrlOLoadsAndF1Helps) {
    // SetUp left DataOn at 0, so the save key is answered with a message and no file dialog.
    QTest::keyClick(window_, Qt::Key_S, Qt::ControlModifier);
    auto messages = qarn::ui::testing::TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Нечего сохранять");

    // The cancel is queued before the key is pressed, so the dialog finds its answer waiting. Its
    // title then shows that Ctrl+O did open it.
    qarn::ui::testing::QueueFileCancel();
    QTest::keyClick(window_, Qt::Key_O, Qt::ControlModifier);
    const auto dialogs = qarn::ui::testing::TakeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Выберите файл");

    QTest::keyClick(window_, Qt::Key_F1);
    messages = qarn::ui::testing::TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Справка");
}

TEST_F(KeysTest, CtrlQQuitsAndReleasesTheModule) {
    // No module is opened here; the flag alone stands for one, and its return to 0 shows that the
    // quit went through the release.
    QarnInitOk = 1;  // as if open: the quit must release it
    QTest::keyClick(window_, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(QarnInitOk, 0);
}

TEST_F(KeysTest, EscapeClosesTheSynchronisationPanel) {
    // The panel comes from test.uir in the current directory.
    testsupport::TempDir dir;
    std::filesystem::copy_file(testsupport::PanelFilePath(), dir.file("test.uir"));
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current directory belongs to the whole process. It is changed only around SynchroPanel()
    // and put back before the first assertion that could leave the test.
    std::filesystem::current_path(dir.path());
    SynchroMode = 0;
    SynchroPanel();
    std::filesystem::current_path(previous);
    ASSERT_GT(SynchroPanelHandle, 0);
    QWidget *sync = Activate(SynchroPanelHandle, SYNC_MODE);
    QTest::keyClick(sync, Qt::Key_Escape);
    // With the panel closed there is no popup left to remove, and the error code says so.
    EXPECT_EQ(RemovePopup(0), UIE_NO_POPUP) << "the panel was taken down";
    EXPECT_EQ(RunMode, 0) << "the main panel's Escape is not the one pressed";
}

}  // namespace
