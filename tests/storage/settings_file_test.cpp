/*
 * Saves and loads the settings through the file named by the global cfg_file, and checks the
 * bytes, the message boxes, the status line and the names left in the directory. The settings live
 * in shared globals: ApplySettings fills them, CaptureSettings reads them back, and PackSettings
 * builds the 316-byte image expected on disk. A test therefore sets the globals and the file
 * first, then calls SaveParm or LoadParm. Messages() empties the list it returns, so each check
 * covers what happened since the previous one. Derived fixtures repeat this for single field
 * values, unreadable files and failing system calls.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "formats/atomic_file.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "storage/settings_file.h"
#include "tests/storage/le_pack.h"
#include "tests/storage/settings_values.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/program_env.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

const std::string kSaved = Box("Информация", "Сохранение прошло успешно");
// Shown when the save stops before it has a file to write to, for instance in a missing directory.
// A failure after that point gives the write message below instead.
const std::string kCantSave = Box("ERROR", "Can't open file for saving");
const std::string kCantWrite = Box("ERROR", "Can't write file for saving");
const std::string kCantRead = Box("ERROR", "Can't open file for reading");

// Points cfg_file at a name in the test's own directory. The file itself is not created, so a test
// that loads has to write it first.
class SettingsFileTest : public StorageTest {
  protected:
    void SetUp() override {
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        StorageTest::SetUp();
        UseConfig(dir_.file("qarntest.cfg"));
    }
    void TearDown() override {
        DiscardPanel(ManualPanelHandle);
        ManualPanelHandle = 0;
        StorageTest::TearDown();
    }
    std::string Path() const { return dir_.file("qarntest.cfg"); }
    // Redirects only the program. Path(), Config() and WriteConfig() go on naming qarntest.cfg in
    // the test directory.
    static void UseConfig(const std::string &path) {
        std::snprintf(cfg_file, sizeof cfg_file, "%s", path.c_str());
    }
    std::string Config() const { return ReadFileBytes(dir_.file("qarntest.cfg")); }
    void WriteConfig(const std::string &bytes) const {
        WriteFileBytes(dir_.file("qarntest.cfg"), bytes);
    }
};

TEST_F(SettingsFileTest, SaveWritesTheDocumentedLayoutAndLoadRestoresIt) {
    const SettingsValues reference = ReferenceSettings();
    ApplySettings(reference);
    SaveParm();
    EXPECT_EQ(Messages(), std::vector<std::string>{kSaved});
    const std::string saved = Config();
    ASSERT_EQ(saved.size(), 316u);
    EXPECT_EQ(saved, PackSettings(reference));

    // The globals go back to the start values between save and load, so the reference values can
    // return only from the file.
    ApplySettings(StartSettings());
    LoadParm();
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(CaptureSettings() == reference);
    // A second save giving the same bytes shows that the load lost nothing, down to the last bit
    // of the doubles.
    SaveParm();
    EXPECT_EQ(Config(), saved);
}

TEST_F(SettingsFileTest, GraphTypeAndMaxYSitAtTheirOffsets) {
    GraphType = 2;
    MaxY[0] = 2048.0;
    MaxY[1] = 0.0;
    MaxY[2] = 0.0;
    SaveParm();
    const std::string saved = Config();
    ASSERT_EQ(saved.size(), 316u);
    // The offsets are written as numbers here, independent of PackSettings. Four 4-byte fields
    // come before GraphType, hence 16; MaxY is three doubles from 96 on.
    EXPECT_EQ(saved.substr(16, 4), LePack().i32(2).str());
    EXPECT_EQ(saved.substr(96, 8), LePack().f64(2048.0).str());
    EXPECT_EQ(saved.substr(104, 8), LePack().f64(0.0).str());
    EXPECT_EQ(saved.substr(112, 8), LePack().f64(0.0).str());
}

TEST_F(SettingsFileTest, FortyByteFileSetsNineScalarsAndTheFirstTraceColour) {
    const SettingsValues reference = ReferenceSettings();
    // Nine 4-byte scalars take 36 bytes, and the last four hold the first colour.
    WriteConfig(PackSettings(reference).substr(0, 40));
    LoadParm();
    EXPECT_TRUE(Messages().empty());

    // Whatever lies past byte 40 has to keep its start value, so the expectation begins there and
    // takes just the ten fields the file contains.
    SettingsValues expected = StartSettings();
    expected.ChannelAd = reference.ChannelAd;
    expected.ChannelLoop = reference.ChannelLoop;
    expected.ChannelGain = reference.ChannelGain;
    expected.AdcFormat = reference.AdcFormat;
    expected.GraphType = reference.GraphType;
    expected.SoftLoop = reference.SoftLoop;
    expected.Rate = reference.Rate;
    expected.NPoints = reference.NPoints;
    expected.SoftChannel = reference.SoftChannel;
    expected.GraphColor[0] = reference.GraphColor[0];
    EXPECT_TRUE(CaptureSettings() == expected);
}

// The file ends inside an element: the element keeps its value, those before it are taken.
TEST_F(SettingsFileTest, ElementCutByTheEndOfTheFileKeepsItsValue) {
    const SettingsValues reference = ReferenceSettings();
    const std::string full = PackSettings(reference);

    // SoftChannel ends at byte 36, so it is whole, while the colour after it has two of its four
    // bytes.
    WriteConfig(full.substr(0, 38));  // two bytes of GraphColor[0]
    LoadParm();
    SettingsValues v = CaptureSettings();
    EXPECT_EQ(v.SoftChannel, reference.SoftChannel);
    EXPECT_EQ(v.GraphColor[0], StartSettings().GraphColor[0]);

    // Undoes the previous load; otherwise values it took could pass for values read or kept by the
    // next one.
    ApplySettings(StartSettings());
    // MinY[2] fills bytes 88 to 95 and is taken. MaxY[0] begins at 96 and is cut in half.
    WriteConfig(full.substr(0, 100));  // four bytes of MaxY[0]
    LoadParm();
    v = CaptureSettings();
    EXPECT_EQ(v.MinY[2], reference.MinY[2]);
    EXPECT_EQ(v.MaxY[0], StartSettings().MaxY[0]);
    EXPECT_EQ(v.MaxY[1], StartSettings().MaxY[1]);

    ApplySettings(StartSettings());
    // The delay ends at byte 312. AllChanDraw needs the last four bytes and has three of them.
    WriteConfig(full.substr(0, 315));  // the last field cut short
    LoadParm();
    v = CaptureSettings();
    EXPECT_EQ(v.InterKadrDelay, reference.InterKadrDelay);
    EXPECT_EQ(v.AllChanDraw, StartSettings().AllChanDraw);
    // Covers all three loads: a short file is accepted without a box.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SettingsFileTest, BytesAfterTheLayoutAreIgnored) {
    const SettingsValues reference = ReferenceSettings();
    WriteConfig(PackSettings(reference) + std::string(50, '\x7f'));
    LoadParm();
    EXPECT_TRUE(CaptureSettings() == reference);
}

// One field value put into an otherwise valid file, and whether the load should take it.
struct RangeCase {
    const char *name;
    // Counted in bytes from the start of the 316-byte image.
    std::size_t offset;
    bool isDouble;
    // Also carries the integer cases: a double holds each 32-bit integer exactly.
    double value;
    bool taken;

    friend void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.name; }
};

class SettingsRangeTest : public SettingsFileTest,
                          public ::testing::WithParamInterface<RangeCase> {};

// Reads the field at `offset` back from the shared state, through the reference layout.
double FieldAt(std::size_t offset, bool isDouble) {
    // Packing the whole state lets any field be reached by its offset, without a table from
    // offsets to globals.
    const std::string now = PackSettings(CaptureSettings());
    if (isDouble) {
        double d = 0.0;
        std::memcpy(&d, now.data() + offset, 8);  // tests run on little-endian hosts
        return d;
    }
    std::int32_t i = 0;
    std::memcpy(&i, now.data() + offset, 4);
    return i;
}

TEST_P(SettingsRangeTest, ValueOutOfRangeKeepsTheCurrentOne) {
    const RangeCase &c = GetParam();
    // Current values differ from the file's and from every accepted case value.
    ApplySettings(ReferenceSettings());
    // The file holds start values except for the one patched field, while the globals hold
    // reference values, so what was read and what was kept can be told apart.
    std::string image = PackSettings(StartSettings());
    if (c.isDouble)
        PatchF64(image, c.offset, c.value);
    else
        PatchI32(image, c.offset, static_cast<std::int32_t>(c.value));
    // Taken before the load, since a refused value has to leave exactly this behind.
    const double before = FieldAt(c.offset, c.isDouble);
    WriteConfig(image);
    LoadParm();
    const double after = FieldAt(c.offset, c.isDouble);
    if (c.taken) {
        // NaN is unequal to itself, so EXPECT_EQ would fail even when the value was taken.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(after));
        else
            EXPECT_EQ(after, c.value);
    } else {
        EXPECT_EQ(after, before);
    }
    // The fields after the refused one are still read.
    EXPECT_EQ(AllChanDraw, StartSettings().AllChanDraw);
    // A refused field is skipped silently; no box tells of it.
    EXPECT_TRUE(Messages().empty());
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The cases stand on both sides of the limits: channel 7 is taken but 8 and -1 are not, gain 3 but
// not 4, and 1 to 200000 points but not 0 or 200001. A rate has to be finite and above zero,
// whereas the delay and the threshold at 288 only have to be finite. MinY takes even NaN, and
// ChannelOn takes 7. The gain array starts at 224, so its eighth element is at 224 + 28.
INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsRangeTest,
    ::testing::Values(RangeCase{"ChannelAdNegative", 0, false, -1, false},
                      RangeCase{"ChannelAdEight", 0, false, 8, false},
                      RangeCase{"ChannelAdSeven", 0, false, 7, true},
                      RangeCase{"ChannelGainFour", 8, false, 4, false},
                      RangeCase{"ChannelGainNegative", 8, false, -1, false},
                      RangeCase{"ChannelGainThree", 8, false, 3, true},
                      RangeCase{"GraphTypeThree", 16, false, 3, false},
                      RangeCase{"GraphTypeNegative", 16, false, -1, false},
                      RangeCase{"GraphTypeZero", 16, false, 0, true},
                      RangeCase{"NPointsZero", 28, false, 0, false},
                      RangeCase{"NPointsNegative", 28, false, -5, false},
                      RangeCase{"NPointsAboveCapacity", 28, false, 200001, false},
                      RangeCase{"NPointsOne", 28, false, 1, true},
                      RangeCase{"NPointsCapacity", 28, false, 200000, true},
                      RangeCase{"SoftChannelEight", 32, false, 8, false},
                      RangeCase{"SoftChannelZero", 32, false, 0, true},
                      RangeCase{"ChannelArrayGainFirstFour", 224, false, 4, false},
                      RangeCase{"ChannelArrayGainLastNegative", 224 + 28, false, -1, false},
                      RangeCase{"ChannelArrayGainLastZero", 224 + 28, false, 0, true},
                      RangeCase{"SynchroModeThree", 256, false, 3, true},
                      RangeCase{"SynchroAdChannelEight", 268, false, 8, false},
                      RangeCase{"SynchroAdGainFour", 272, false, 4, false},
                      RangeCase{"SynchroAdPorogInfinite", 288, true, kInf, false},
                      RangeCase{"SynchroAdPorogNan", 288, true, kNan, false},
                      RangeCase{"SynchroAdPorogNegative", 288, true, -2.5, true},
                      RangeCase{"RatekHzZero", 296, true, 0.0, false},
                      RangeCase{"RatekHzNegative", 296, true, -1.0, false},
                      RangeCase{"RatekHzNan", 296, true, kNan, false},
                      RangeCase{"RatekHzInfinite", 296, true, kInf, false},
                      RangeCase{"RatekHzTiny", 296, true, 1e-9, true},
                      RangeCase{"InterKadrDelayNan", 304, true, kNan, false},
                      RangeCase{"InterKadrDelayMinusInfinite", 304, true, -kInf, false},
                      RangeCase{"InterKadrDelayNegative", 304, true, -0.5, true},
                      RangeCase{"MinYNanTakenAsRead", 72, true, kNan, true},
                      RangeCase{"ChannelOnAnyValueTaken", 192, false, 7, true}),
    CaseName{});

TEST_F(SettingsFileTest, WithoutAFileTheStartValuesHoldAndNoBoxIsShown) {
    LoadParm();  // the first start: no file yet
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Status(), "Файла настроек " + Path() + " ещё нет: действуют настройки по умолчанию");
    EXPECT_TRUE(CaptureSettings() == StartSettings());

    // A link to nothing names no file either.
    std::filesystem::create_symlink(dir_.file("nowhere.cfg"), Path());
    // LoadParm adds its note below the text already there. Without this, the note of the first
    // load would satisfy the search after the second.
    SetCtrlVal(ManualPanelHandle, MAIN_STATUS_TEXT, "");
    LoadParm();
    EXPECT_TRUE(Messages().empty());
    EXPECT_NE(Status().find("ещё нет"), std::string::npos);
}

// What stands where the file should be, and what the status line then says.
struct UnreadableCase {
    const char *name;
    // A plain function pointer; the lambdas in the table capture nothing and convert to it.
    void (*make)(const std::string &path);
    // The words expected between "не прочитан: " and the closing remark of the status line.
    const char *reason;

    friend void PrintTo(const UnreadableCase &c, std::ostream *os) { *os << c.name; }
};

class SettingsUnreadableTest : public SettingsFileTest,
                               public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(SettingsUnreadableTest, ShowsTheReadErrorWithItsReasonAndKeepsEverything) {
    const SettingsValues reference = ReferenceSettings();
    // Reference values are used so that a load falling back to the start values would be noticed.
    ApplySettings(reference);
    GetParam().make(Path());
    LoadParm();
    EXPECT_EQ(Messages(), std::vector<std::string>{kCantRead});
    EXPECT_EQ(Status(), "Файл настроек " + Path() + " не прочитан: " + GetParam().reason +
                            "; настройки не изменены");
    EXPECT_TRUE(CaptureSettings() == reference);
}

// Each obstacle fails for its own reason: a directory, something that is no regular file, and a
// link whose target is its own path and so never resolves.
INSTANTIATE_TEST_SUITE_P(
    Obstacles, SettingsUnreadableTest,
    ::testing::Values(
        UnreadableCase{"Directory",
                       [](const std::string &path) { std::filesystem::create_directory(path); },
                       "это каталог, а не файл"},
        // A pipe in its place must not block the program.
        UnreadableCase{"Pipe", [](const std::string &path) { ::mkfifo(path.c_str(), 0600); },
                       "это не обычный файл"},
        UnreadableCase{"LinkToItself",
                       [](const std::string &path) { std::filesystem::create_symlink(path, path); },
                       "слишком много символических ссылок в пути"}),
    CaseName{});

TEST_F(SettingsFileTest, AFileThatMayNotBeReadShowsTheReadError) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind the superuser";
    WriteConfig(PackSettings(ReferenceSettings()));
    // Write permission alone: the file exists, but its owner cannot open it for reading.
    ASSERT_EQ(::chmod(Path().c_str(), 0200), 0);
    LoadParm();
    EXPECT_EQ(Messages(), std::vector<std::string>{kCantRead});
    EXPECT_EQ(Status(),
              "Файл настроек " + Path() + " не прочитан: нет прав доступа; настройки не изменены");
    // The file holds reference values, so start values here mean that nothing was taken from it.
    EXPECT_TRUE(CaptureSettings() == StartSettings());
}

TEST_F(SettingsFileTest, AtStartUpTheNoteIsAddedBelowWhatTheLineSays) {
    SetCtrlVal(ManualPanelHandle, MAIN_STATUS_TEXT, "первая строка");
    LoadParm();
    // The earlier text stays first, with one line break between it and the note.
    EXPECT_EQ(Status(), "первая строка\nФайла настроек " + Path() +
                            " ещё нет: действуют настройки по умолчанию");
}

TEST_F(SettingsFileTest, SaveIntoMissingDirectoryShowsTheOpenError) {
    UseConfig(dir_.file("missing/qarntest.cfg"));
    SaveParm();
    EXPECT_EQ(Messages(), std::vector<std::string>{kCantSave});
    EXPECT_EQ(Status(), "Настройки не сохранены в " + dir_.file("missing/qarntest.cfg") +
                            ": нет такого файла или каталога");
    // Neither the missing directory nor a temporary was created.
    EXPECT_TRUE(DirectoryNames().empty());
}

TEST_F(SettingsFileTest, SaveIntoReadOnlyDirectoryShowsTheOpenErrorAndKeepsTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind the superuser";
    WriteConfig("old settings");
    // Without write permission no new name can be made in the directory, so the save fails before
    // the old file is touched. The permission is restored right after, so that the directory can
    // be changed again whatever the checks find.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0500), 0);
    SaveParm();
    ::chmod(dir_.path().c_str(), 0700);
    EXPECT_EQ(Messages(), std::vector<std::string>{kCantSave});
    EXPECT_EQ(Status(), "Настройки не сохранены в " + Path() + ": нет прав доступа");
    EXPECT_EQ(Config(), "old settings");
}

// Replacing it would overturn its protection; opening it for writing would have failed.
TEST_F(SettingsFileTest, AFileThatMayNotBeWrittenIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind the superuser";
    WriteConfig("old settings");
    // The directory stays writable, so a rename over the file would succeed. The refusal has to
    // come from looking at the file's own permissions.
    ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
    SaveParm();
    EXPECT_EQ(Messages(), std::vector<std::string>{kCantSave});
    EXPECT_EQ(Status(), "Настройки не сохранены в " + Path() + ": нет прав доступа");
    EXPECT_EQ(Config(), "old settings");
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"qarntest.cfg"});
}

TEST_F(SettingsFileTest, RenameOntoADirectoryFailsAndLeavesNoTemporary) {
    // A temporary can still be made beside the directory, so this failure is reported with the
    // write message, not the open one.
    std::filesystem::create_directory(dir_.file("qarntest.cfg"));
    SaveParm();
    EXPECT_EQ(Messages(), std::vector<std::string>{kCantWrite});
    EXPECT_EQ(Status(), "Настройки не сохранены в " + Path() + ": это каталог, а не файл");
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("qarntest.cfg")));
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"qarntest.cfg"});
}

// Failures injected at each step after the temporary file was created, each with the
// errno the system would leave.
int writes_before_failure = 0;
std::size_t FailingWrite(const void *items, std::size_t size, std::size_t count, std::FILE *f) {
    // Counts down the writes let through. With 1 the first write succeeds and the second fails;
    // with 0 the first one fails and the counter is left at -1.
    if (writes_before_failure-- > 0) return std::fwrite(items, size, count, f);
    errno = ENOSPC;
    // fwrite reports failure by a count smaller than the one asked for.
    return count - 1;
}
int FailingFlush(std::FILE *) {
    errno = EDQUOT;
    return EOF;
}
int FailingSync(int) {
    errno = EIO;
    return -1;
}
// The stream is really closed first, so the test leaks no descriptor; only the result is false.
int FailingClose(std::FILE *f) {
    std::fclose(f);
    // Set after fclose, which may change errno itself.
    errno = EIO;
    return EOF;
}
// Nothing is renamed, so the finished temporary is still there and the save has to remove it.
int FailingRename(const char *, const char *) {
    errno = EROFS;
    return -1;
}

struct FaultCase {
    const char *name;
    // Replaces one entry of atomic_file_calls, so a case fails at one step and the others run as
    // usual.
    void (*inject)();
    const char *reason;

    friend void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }
};

class SettingsSaveFaultTest : public SettingsFileTest,
                              public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SettingsSaveFaultTest, FailedSaveReportsAndLeavesTheOldFileWhole) {
    const std::string old = PackSettings(StartSettings());
    WriteConfig(old);
    // The globals now differ from the file, so new bytes reaching the old file would show in the
    // comparison.
    ApplySettings(ReferenceSettings());
    // Injected last, so that SaveParm is what meets the failure.
    GetParam().inject();
    SaveParm();
    EXPECT_EQ(Messages(), std::vector<std::string>{kCantWrite});
    EXPECT_EQ(Status(), "Настройки не сохранены в " + Path() + ": " + GetParam().reason);
    EXPECT_EQ(Config(), old);
    // The old file is the only name left: the temporary is gone whichever step failed.
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"qarntest.cfg"});
}

// The reason expected in each case is the text for the errno its replacement leaves: ENOSPC,
// EDQUOT, EIO twice, and EROFS. Close and sync share one, so their texts are the same.
INSTANTIATE_TEST_SUITE_P(
    Steps, SettingsSaveFaultTest,
    ::testing::Values(
        // The file's image goes out in one write; this one stops a byte short.
        FaultCase{"Write",
                  [] {
                      // Set each time, because a used counter is left below zero.
                      writes_before_failure = 0;
                      atomic_file_calls.write = FailingWrite;
                  },
                  "на диске нет места"},
        FaultCase{"Flush", [] { atomic_file_calls.flush = FailingFlush; },
                  "исчерпана дисковая квота"},
        FaultCase{"Sync", [] { atomic_file_calls.sync = FailingSync; }, "ошибка ввода-вывода"},
        FaultCase{"Close", [] { atomic_file_calls.close = FailingClose; }, "ошибка ввода-вывода"},
        FaultCase{"Rename", [] { atomic_file_calls.rename = FailingRename; },
                  "файловая система только для чтения"}),
    CaseName{});

TEST_F(SettingsFileTest, SaveControlActsOnCommitOnly) {
    // The callback returns 0 for events it ignores as well as for a commit, so the result tells
    // nothing; the missing box and file do.
    EXPECT_EQ(SAVE_F(ManualPanelHandle, 0, EVENT_TIMER_TICK, nullptr, 0, 0), 0);
    EXPECT_EQ(SAVE_F(ManualPanelHandle, 0, 2, nullptr, 0, 0), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(DirectoryNames().empty());

    EXPECT_EQ(SAVE_F(ManualPanelHandle, 0, EVENT_COMMIT, nullptr, 0, 0), 0);
    // One box for the one commit; the list was already read empty after the ignored events.
    EXPECT_EQ(Messages(), std::vector<std::string>{kSaved});
    EXPECT_EQ(Status(), "Настройки сохранены в " + Path());
    EXPECT_EQ(Config(), PackSettings(StartSettings()));
}

}  // namespace
