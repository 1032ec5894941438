// The test panel, loaded fresh for every test, with callbacks that record what reaches them.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"

namespace uitest {

// Resources and control numbers of test_panel.uir.
constexpr int kTestPanel = 1;
constexpr int kSecondPanel = 2;
constexpr int kClosingPanel = 3;  // a title-bar close commits C_QUIT
enum : int {
    T_INT = 1,
    T_DOUBLE = 2,
    T_RING = 3,
    T_SWITCH = 4,
    T_TOGGLE = 5,
    T_COMMAND = 6,
    T_TEXT = 7,
    T_LABEL_TEXT = 8,
    T_NUMBER = 9,
    T_NUMBER_EDIT = 10,
    T_LED = 11,
    T_LED_DEFAULT = 12,
    T_COLOR = 13,
    T_TIMER = 14,
    T_GRAPH = 15,
    T_TIMER_OFF = 16,
    T_QUIET = 17,
};
enum : int { S_VALUE = 1, S_DONE = 2 };
enum : int { C_QUIT = 2 };

const char *PanelFile();

struct Event {
    int panel;
    int control;
    int event;
};
extern std::vector<Event> gCommits;
extern std::vector<int> gTicks;  // the timer control of every tick
// What a commit or a tick does besides being recorded; a commit's result is returned.
extern std::function<int(int panel, int control)> gOnCommit;
extern std::function<void(int panel)> gOnTick;

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    int panel_ = 0;  // the test panel, loaded but not shown
};

template <typename T>
T *WidgetOf(int panel, int control) {
    return qobject_cast<T *>(qarn::ui::testing::Widget(panel, control));
}

// Runs RunUserInterface until done() holds (true) or a safety limit passes (false).
bool RunUntil(const std::function<bool()> &done, int limitMs = 3000);

}  // namespace uitest
