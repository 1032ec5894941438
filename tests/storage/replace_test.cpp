// Saving over a file that exists: the settings file and a data file are replaced whole,
// keep their permissions, and through a symbolic link the file it points to is replaced.
// The names end in ".dat", which the data file dialog insists on.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/file_error.h"
#include "platform/ui/ui.h"
#include "state/shared_state.h"
#include "storage/data_file.h"
#include "storage/settings_file.h"
#include "tests/storage/settings_values.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/program_env.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// One of the two savers, with what it writes and says when it cannot open.
struct Saver {
    const char *name;
    // A plain function pointer, so that the two savers, which take their path in different ways,
    // can be run by the same test bodies.
    void (*save)(const std::string &path);
    std::size_t bytes;  // size of what it writes
    const char *openBox;
    const char *beside;  // the name it writes beside the file ("" for none)

    // GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
    // bytes of the struct.
    friend void PrintTo(const Saver &s, std::ostream *os) { *os << s.name; }
};

void SaveSettings(const std::string &path) {
    // SaveParm takes its path from this global buffer. snprintf cuts a path that is too long
    // instead of writing past the end.
    std::snprintf(cfg_file, sizeof cfg_file, "%s", path.c_str());
    SaveParm();
}

void SaveData(const std::string &path) {
    const int on[8] = {1, 0, 0, 0, 0, 0, 0, 1};
    const int gains[8] = {};
    // Two channels are on, so ten frames give the 20 codes 0 to 19.
    testsupport::PutBlock(on, gains, 10, [](int i, int k) { return i * 2 + k; });
    qarn::ui::testing::QueueFileAnswer(path);
    SAVE_FILE_F(ManualPanelHandle, 0, EVENT_COMMIT, nullptr, 0, 0);
}

// The sizes are 316 and 80 + 40 = 120 bytes. Neither equals the 3 bytes of "old" or the 4096 of
// the leftover temporary, so size alone tells whether a file was replaced.
const Saver kSavers[] = {
    {"Settings", SaveSettings, 316, "ERROR|Can't open file for saving", ""},
    {"Data", SaveData, 80 + 2 * 20, "ОШИБКА|Не могу открыть файл для записи", ".json"},
};

// Each test body runs once for each saver. Differences between them are read from GetParam(),
// mainly whether a second file appears beside the first.
class ReplaceTest : public StorageTest, public ::testing::WithParamInterface<Saver> {
  protected:
    void SetUp() override {
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        StorageTest::SetUp();
        AcquisitionBusy = 0;
    }
    void TearDown() override {
        DataOn = 0;
        DiscardPanel(ManualPanelHandle);
        ManualPanelHandle = 0;
        StorageTest::TearDown();
    }
    void Save(const std::string &path) {
        GetParam().save(path);
        // Throws away the boxes of the save. A test that checks them has to call GetParam().save
        // itself, as the link loop test does.
        Messages();
    }
    static unsigned Mode(const std::string &path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        // Drops the file type and keeps the permission bits: 0100640 becomes 0640.
        return info.st_mode & 07777;
    }
    // Names in a directory of the test, sorted.
    std::vector<std::string> NamesIn(const std::string &dir) const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // directory_iterator promises no order, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(ReplaceTest, AReplacedFileKeepsItsPermissions) {
    // None of these is 0644, which a new file gets under the common umask 022, so a replacement
    // with default permissions fails on each of them.
    for (unsigned mode : {0600u, 0640u, 0604u, 0755u, 0660u}) {
        const std::string path = dir_.file("kept.dat");
        WriteFileBytes(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        Save(path);
        EXPECT_EQ(ReadFileBytes(path).size(), GetParam().bytes) << std::oct << mode;
        EXPECT_EQ(Mode(path), mode) << std::oct << mode;
        fs::remove(path);
        // For the settings saver this names the file just removed; fs::remove returns false for a
        // missing file and raises no error.
        fs::remove(path + GetParam().beside);
    }
    EXPECT_TRUE(DirectoryNames().empty()) << "no temporary left";
}

TEST_P(ReplaceTest, ANewFileGetsThePermissionsOfAnyNewFile) {
    // A new file is expected to get 0666 without the bits of 027, which is 0640. The umask belongs
    // to the whole process, so it is put back before the check can fail.
    const mode_t mask = ::umask(027);
    Save(dir_.file("new.dat"));
    ::umask(mask);
    EXPECT_EQ(Mode(dir_.file("new.dat")), 0640u);
}

TEST_P(ReplaceTest, ThroughARelativeLinkTheFileItPointsToIsReplaced) {
    fs::create_directory(dir_.file("real"));
    WriteFileBytes(dir_.file("real/target.dat"), "old");
    ASSERT_EQ(::chmod(dir_.file("real/target.dat").c_str(), 0604), 0);
    // A relative target counts from the directory of the link, not from the working directory of
    // the process.
    fs::create_symlink("real/target.dat", dir_.file("link.dat"));
    Save(dir_.file("link.dat"));
    ASSERT_TRUE(fs::is_symlink(dir_.file("link.dat")));
    EXPECT_EQ(fs::read_symlink(dir_.file("link.dat")), "real/target.dat");
    EXPECT_EQ(ReadFileBytes(dir_.file("real/target.dat")).size(), GetParam().bytes);
    EXPECT_EQ(Mode(dir_.file("real/target.dat")), 0604u);
    // What is written beside the file goes beside the name it was saved under.
    std::vector<std::string> names = {"link.dat", "real"};
    // Inserted in second place to keep the expected list sorted.
    if (*GetParam().beside != '\0') names.insert(names.begin() + 1, "link.dat.json");
    EXPECT_EQ(DirectoryNames(), names);
    EXPECT_EQ(NamesIn(dir_.file("real")), std::vector<std::string>{"target.dat"});
}

TEST_P(ReplaceTest, AChainOfLinksIsFollowedToItsEnd) {
    fs::create_directory(dir_.file("a"));
    fs::create_directory(dir_.file("b"));
    WriteFileBytes(dir_.file("b/target.dat"), "old");
    fs::create_symlink(dir_.file("b/target.dat"), dir_.file("a/second.dat"));  // absolute
    // Two hops, the first relative and the second absolute. A saver that followed just one would
    // put a plain file where a/second.dat is, which the check on that link catches.
    fs::create_symlink("a/second.dat", dir_.file("first.dat"));
    Save(dir_.file("first.dat"));
    EXPECT_TRUE(fs::is_symlink(dir_.file("first.dat")));
    EXPECT_TRUE(fs::is_symlink(dir_.file("a/second.dat")));
    EXPECT_EQ(ReadFileBytes(dir_.file("b/target.dat")).size(), GetParam().bytes);
    EXPECT_EQ(NamesIn(dir_.file("a")), std::vector<std::string>{"second.dat"});
    EXPECT_EQ(NamesIn(dir_.file("b")), std::vector<std::string>{"target.dat"});
}

TEST_P(ReplaceTest, ALinkToNothingYetMakesTheFileItNames) {
    fs::create_directory(dir_.file("real"));
    // The target does not exist yet; the save has to create it and leave the link a link.
    fs::create_symlink("real/made.dat", dir_.file("link.dat"));
    Save(dir_.file("link.dat"));
    EXPECT_TRUE(fs::is_symlink(dir_.file("link.dat")));
    EXPECT_EQ(ReadFileBytes(dir_.file("real/made.dat")).size(), GetParam().bytes);
}

TEST_P(ReplaceTest, ALinkLoopCannotBeOpened) {
    fs::create_symlink("loop.dat", dir_.file("loop.dat"));
    // Called directly, because Save would discard the box checked next.
    GetParam().save(dir_.file("loop.dat"));
    EXPECT_EQ(Messages(), std::vector<std::string>{GetParam().openBox});
    EXPECT_NE(Status().find(FileErrorText(ELOOP)), std::string::npos) << Status();
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"loop.dat"});
}

// What a save killed midway leaves: a temporary named with its writer's pid.
TEST_P(ReplaceTest, ALeftoverOfASaveThatNeverEndedGoesAtTheNextSave) {
    // Yields the pid of a process that has surely ended. The wait is needed: until it is reaped,
    // the child is a zombie and its pid still counts as in use.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string path = dir_.file("kept.dat");
    WriteFileBytes(path, "old");
    // The name is the target's path, the writer's pid, a number and ".tmp"; the next save finds
    // the leftover by it.
    WriteFileBytes(path + "." + std::to_string(gone) + ".0.tmp", std::string(4096, 'x'));
    Save(path);
    EXPECT_EQ(ReadFileBytes(path).size(), GetParam().bytes);
    std::vector<std::string> names{"kept.dat"};
    if (*GetParam().beside != '\0') names.push_back(std::string("kept.dat") + GetParam().beside);
    EXPECT_EQ(DirectoryNames(), names);
}

INSTANTIATE_TEST_SUITE_P(Savers, ReplaceTest, ::testing::ValuesIn(kSavers), CaseName{});

struct ReasonCase {
    int error;
    std::string text;
};

TEST(FileErrorTextTest, GivesTheReasonInWords) {
    // EACCES and EPERM share one text, 0 means that no reason was given, and an error without
    // words of its own, here EPROTO, is shown by its number.
    const ReasonCase cases[] = {
        {ENOENT, "нет такого файла или каталога"},
        {EACCES, "нет прав доступа"},
        {EPERM, "нет прав доступа"},
        {ENOSPC, "на диске нет места"},
        {EROFS, "файловая система только для чтения"},
        {EISDIR, "это каталог, а не файл"},
        {kNotRegularFile, "это не обычный файл"},
        {ENOTDIR, "часть пути не является каталогом"},
        {0, "система не назвала причину"},
        {EPROTO, "системная ошибка " + std::to_string(EPROTO)},
    };
    for (const ReasonCase &c : cases) EXPECT_EQ(FileErrorText(c.error), c.text) << c.error;
}

}  // namespace
