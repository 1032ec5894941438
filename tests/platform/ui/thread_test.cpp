// Calls from a thread other than the user interface's are refused and change nothing.
#include <functional>
#include <thread>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using ThreadTest = UiTest;

// The join makes it sound to capture by reference: the thread has finished, and its result is
// written, before result is read. The caller waits meanwhile, so the two threads never work on the
// panel at the same time.
int OnOtherThread(const std::function<int()> &call) {
    int result = 1;
    std::thread([&] { result = call(); }).join();
    return result;
}

// Every entry makes one call that would otherwise change, read or run something, and gives back
// its code. The values read are ignored, as only the refusal counts.
TEST_F(ThreadTest, EveryEntryPointRefusesAnotherThread) {
    const int p = panel_;
    const double y[] = {1, 2};
    const std::function<int()> calls[] = {
        [p] { return SetCtrlVal(p, T_INT, 9); },
        [p] { return SetCtrlVal(p, T_TEXT, "x"); },
        [p] {
            int v;
            return GetCtrlVal(p, T_INT, &v);
        },
        [p] { return SetCtrlAttribute(p, T_INT, ATTR_DIMMED, 1); },
        [p, &y] { return PlotWaveform(p, T_GRAPH, y, 2, VAL_DOUBLE, 1, 0, 0, 1, 1, 0, 0, 1, 0); },
        [p] { return DeleteGraphPlot(p, T_GRAPH, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW); },
        [] { return LoadPanel(0, PanelFile(), kSecondPanel); },
        [p] { return DisplayPanel(p); },
        [p] { return DiscardPanel(p); },
        [] { return RunUserInterface(); },
        [] { return QuitUserInterface(0); },
        [] { return ProcessSystemEvents(); },
        [] {
            int a, b;
            return GetUserEvent(0, &a, &b);
        },
        [] { return MessagePopup("ОШИБКА", "x"); },
        [] {
            char path[MAX_PATHNAME_LEN];
            return FileSelectPopup("", "*.dat", "", "t", 2, 0, 1, 1, 1, path);
        },
        [] { return SetDir("/"); },
        [p] { return qarn::ui::testing::Click(p, T_COMMAND); },
        [p] { return qarn::ui::testing::Tick(p, T_TIMER); },
    };
    // Each call gets a new thread. RunUserInterface has to be refused before it starts a loop, or
    // the join would wait on it.
    for (const auto &call : calls) EXPECT_EQ(OnOtherThread(call), UIE_WRONG_THREAD);

    // Back on the user interface's thread, the control still reads 5 and not the 9 that was tried,
    // and it is not dimmed. The read succeeding also shows that DiscardPanel did nothing. The
    // empty records below do the same for Click, Tick and MessagePopup.
    int value = 0;
    ASSERT_EQ(GetCtrlVal(panel_, T_INT, &value), 0);
    EXPECT_EQ(value, 5);
    GetCtrlAttribute(panel_, T_INT, ATTR_DIMMED, &value);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(gCommits.empty());
    EXPECT_TRUE(gTicks.empty());
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());
}

}  // namespace
}  // namespace uitest
