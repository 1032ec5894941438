// A failed pass leaves the data block exactly as the last good pass left it: its codes,
// its description, and the file a save writes from them.
#include <gtest/gtest.h>

#include <QTimer>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "acquisition/run_control.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kStopButton = 111;
constexpr int kSaveButton = 123;

struct FailedPass {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    // The counts include the good pass. It uses up one read, so after=1 hits the first read of the
    // second pass, and after=3 hits its third, when two reads of the large pass have already
    // succeeded.
    std::vector<std::string> emulatorArgs;  // the fault hits the second pass only
    int points;                             // on four channels
    bool startCondition;                    // one the inputs never meet
    // With 0 the pass has to end by itself, or RunSoft would not return. An unmet start condition
    // needs the button at 1000 points but not at 40,000.
    int stopAfterMs;                        // 0: no stop button
    const char *status;                     // a part of what the status line says
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const FailedPass &c, std::ostream *os) {
    *os << c.name;
}

// The fault goes after the AllCounters() arguments, so these cases run on the same inputs as those
// that pass AllCounters() alone.
std::vector<std::string> With(std::vector<std::string> extra) {
    std::vector<std::string> args = AllCounters();
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The good pass takes one read; a large pass of 40,000 points on four channels takes 20.
const FailedPass kFailedPasses[] = {
    {"RefusedRead", With({"--fault", "refuse:read,after=1,times=1"}), 1000, false, 0, "(ошибка 2)"},
    {"ShortRead", With({"--fault", "short:read,after=1,times=1"}), 1000, false, 0, "(ошибка 2)"},
    {"RefusedStart", With({"--fault", "refuse:start,after=1,times=1"}), 1000, false, 0,
     "(ошибка 6)"},
    {"RefusedConfiguration", With({"--fault", "refuse:fill-pars,after=1,times=1"}), 1000, false, 0,
     "Настройка сбора: "},
    {"LargeRefusedRead", With({"--fault", "refuse:read,after=3,times=1"}), 40000, false, 0,
     "(ошибка 2)"},
    {"LargeStalledRead", With({"--fault", "stall:read,after=4,times=1"}), 40000, false, 0,
     "не выдал блок за 2,02 с (ошибка 3)"},
    {"LargeLostLink", With({"--fault", "drop,after=3"}), 40000, false, 0,
     "связь с модулем потеряна"},
    {"StartConditionNeverMet", AllCounters(), 1000, true, 300, "получено 0 точек"},
    {"LargeStartConditionNeverMet", AllCounters(), 40000, true, 0, "условие запуска"},
    {"TooLarge", AllCounters(), 200001, false, 0, "в буфер не помещается 200001 точка"},
};

class StagingBlockTest : public AcquisitionTest, public ::testing::WithParamInterface<FailedPass> {
  protected:
    // Saves through the panel's button and reads the file back as raw bytes. A file that cannot be
    // opened gives an empty vector.
    std::vector<char> SavedFile(const std::string &name) {
        const std::string path = dir_.file(name);
        // The answer must be queued before the click, because the save asks for its path while the
        // click is being handled.
        qarn::ui::testing::QueueFileAnswer(path);
        EXPECT_EQ(qarn::ui::testing::Click(ManualPanelHandle, kSaveButton), 0);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testsupport::TempDir dir_;
};

TEST_P(StagingBlockTest, AFailedPassLeavesTheBlockAndItsFileAsTheGoodPassLeftThem) {
    const FailedPass &c = GetParam();
    Start(c.emulatorArgs);
    RatekHz = 400.0;
    Channels({0}, 1000);
    RunSoft();
    ASSERT_EQ(StatusColor(), kColorGreen);
    // A copy, since Data is the shared buffer and a pointer into it would show whatever the second
    // pass wrote there.
    const std::vector<std::int16_t> codes(Data, Data + 1000);
    const int chanOn[8] = {DrawChanOn[0], DrawChanOn[1], DrawChanOn[2], DrawChanOn[3],
                           DrawChanOn[4], DrawChanOn[5], DrawChanOn[6], DrawChanOn[7]};
    const std::vector<char> goodFile = SavedFile("good.dat");
    // 1000 points of one channel at 2 bytes a code make 2000 bytes; the other 80 are the rest of
    // the file.
    ASSERT_EQ(goodFile.size(), 80u + 2000u);

    // Four channels at gain 2 instead of one at gain 0, so a description taken over from the
    // failed pass shows up in DataNch, DrawChanOn or DrawGain.
    Channels({0, 1, 2, 3}, c.points, 2);
    if (c.startCondition) {
        SynchroMode = 1;
        SynchroTtlMask = 0x01;
        SynchroTtlMode = 0;  // line 0 high: the inputs stay low
    }
    std::string waiting;
    // The timer fires while RunSoft is still waiting, which works only because the run keeps
    // handling events. The text is read before the click, as stopping replaces it with the final
    // status.
    if (c.stopAfterMs > 0)
        QTimer::singleShot(c.stopAfterMs, [&waiting] {
            waiting = testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
            qarn::ui::testing::Click(ManualPanelHandle, kStopButton);
        });
    RunSoft();
    // The mode is a global; left at 1 it would hold back the runs of later tests.
    SynchroMode = 0;

    EXPECT_EQ(StatusColor(), kColorRed);
    EXPECT_EQ(ErrorColor(), kColorRed);
    const std::string status = testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
    EXPECT_NE(status.find(c.status), std::string::npos) << status;
    if (c.stopAfterMs > 0) {
        EXPECT_EQ(waiting, "Ожидание условия запуска…");
    }
    EXPECT_EQ(DataOn, 1);
    EXPECT_EQ(DataNch, 1);
    EXPECT_EQ(DataNPoints, 1000);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(DrawChanOn[i], chanOn[i]);
        EXPECT_EQ(DrawGain[i], 0);
    }
    EXPECT_EQ(std::vector<std::int16_t>(Data, Data + 1000), codes);
    // Saved under another name so that goodFile is compared with a newly written file. Equal bytes
    // also cover what the checks above do not read, such as the description stored with the codes.
    EXPECT_EQ(SavedFile("after.dat"), goodFile);
}

INSTANTIATE_TEST_SUITE_P(Faults, StagingBlockTest, ::testing::ValuesIn(kFailedPasses),
                         [](const ::testing::TestParamInfo<FailedPass> &p) {
                             return p.param.name;
                         });

}  // namespace
