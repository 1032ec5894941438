// Started from a program file the look-up does not find: the status box, and nothing
// else (no buffers, no module, no panel).
#include <gtest/gtest.h>

#include "app/life_cycle.h"
#include "platform/ui/ui_testing.h"
#include "state/shared_state.h"

TEST(StartupTest, WithoutItsProgramFileOnlyTheStatusBoxIsShown) {
    qarn::ui::testing::EnableTesting(true);
    EXPECT_EQ(QarnTestMain(), 0);
    auto messages = qarn::ui::testing::TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "СТАТУС");
    EXPECT_EQ(messages[0].text, "Отсутствует файл qarn_test.exe.");
    EXPECT_EQ(Data, nullptr);
    EXPECT_EQ(pModule, nullptr);
    EXPECT_EQ(ManualPanelHandle, 0);
}
