// The program's path utilities.
#include <string>

#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using PathsTest = UiTest;

// readlink writes no closing zero, so the string is built from the returned length. If the link
// cannot be read the result is empty.
std::string OwnPath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The name is what follows the last slash of the real path. The ".exe" ending is optional when
// asking: for a program at /opt/qarn/qarn_test, both "qarn_test" and "qarn_test.exe" must give
// that path, without the ending.
TEST_F(PathsTest, TheProgramFindsItsOwnPathByName) {
    const std::string own = OwnPath();
    const std::string name = own.substr(own.rfind('/') + 1);
    char full[MAX_FULL_PATH_LEN];
    for (const std::string &asked : {name, name + ".exe"}) {
        ASSERT_EQ(GetFullPathFromProject(asked.c_str(), full), 0) << asked;
        EXPECT_EQ(full, own);
    }
    EXPECT_LT(GetFullPathFromProject("qarn_test_not_me.exe", full), 0);
    // The buffer still held the program's path from the loop above, so this shows that a failed
    // call empties it.
    EXPECT_STREQ(full, "");
    EXPECT_LT(GetFullPathFromProject(nullptr, full), 0);
}

// In each case the directory and the file put together give the path again.
struct SplitCase {
    const char *path;
    const char *directory;
    const char *file;
};

// The cut comes right after the last slash: with no slash the directory is empty, and with a slash
// at the end the file is.
TEST_F(PathsTest, SplitPathGivesNoDriveAndTheDirectoryWithItsSlash) {
    const SplitCase cases[] = {
        {"/opt/qarn/qarn_test", "/opt/qarn/", "qarn_test"},
        {"qarn_test.exe", "", "qarn_test.exe"},
        {"/opt/qarn/", "/opt/qarn/", ""},
        {"/x", "/", "x"},
    };
    for (const SplitCase &c : cases) {
        // The "?" tells a part that was written as empty from one that was never written.
        char drive[MAX_DRIVENAME_LEN] = "?";
        char directory[MAX_DIRNAME_LEN] = "?";
        char file[MAX_FILENAME_LEN] = "?";
        ASSERT_EQ(SplitPath(c.path, drive, directory, file), 0) << c.path;
        EXPECT_STREQ(drive, "");
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(file, c.file) << c.path;
    }
    char directory[MAX_DIRNAME_LEN];
    // A caller may pass null for parts it does not want.
    EXPECT_EQ(SplitPath("/a/b", nullptr, directory, nullptr), 0);
    EXPECT_STREQ(directory, "/a/");
}

// The limits count the closing zero: a file name of MAX_FILENAME_LEN characters is one too long,
// and one of MAX_FILENAME_LEN - 1 just fits. With longName the directory "/d/" would fit, yet it
// must come back empty as well.
TEST_F(PathsTest, APartThatWouldNotFitLeavesEveryPartEmpty) {
    const std::string longName = "/d/" + std::string(MAX_FILENAME_LEN, 'f');
    const std::string longDir = "/" + std::string(MAX_DIRNAME_LEN, 'd') + "/f";
    const std::string fitting = "/d/" + std::string(MAX_FILENAME_LEN - 1, 'f');
    char drive[MAX_DRIVENAME_LEN];
    char directory[MAX_DIRNAME_LEN];
    char file[MAX_FILENAME_LEN];
    for (const std::string &path : {longName, longDir}) {
        EXPECT_LT(SplitPath(path.c_str(), drive, directory, file), 0);
        EXPECT_STREQ(directory, "");
        EXPECT_STREQ(file, "");
    }
    EXPECT_EQ(SplitPath(fitting.c_str(), drive, directory, file), 0);
    EXPECT_LT(SplitPath(nullptr, drive, directory, file), 0);
}

TEST_F(PathsTest, SetDirChangesTheCurrentDirectory) {
    QTemporaryDir dir;
    const QString home = QDir::currentPath();
    EXPECT_EQ(SetDrive(2), 0);
    ASSERT_EQ(SetDir(dir.path().toLocal8Bit().constData()), 0);
    EXPECT_EQ(QDir::currentPath(), dir.path());
    // A failed change must leave the earlier directory in force, as the next line checks.
    EXPECT_LT(SetDir((dir.path() + "/missing").toLocal8Bit().constData()), 0);
    EXPECT_EQ(QDir::currentPath(), dir.path());
    EXPECT_LT(SetDir(nullptr), 0);
    // Done before dir goes out of scope and removes the directory the process is standing in.
    SetDir(home.toLocal8Bit().constData());
}

}  // namespace
}  // namespace uitest
