// Where the program looks for its panel file and keeps its settings: an installation is
// told from the build tree by the data folder beside the program folder, and the
// settings of an installed program go to the user's configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/program_paths.h"
#include "tests/support/temp_dir.h"

namespace {

struct ConfigCase {
    const char *name;
    const char *xdgConfigHome;
    const char *home;
    const char *expected;
};

void PrintTo(const ConfigCase &c, std::ostream *os) {
    *os << c.name;
}

class UserConfigDirTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(UserConfigDirTest, FollowsTheBaseDirectoryRules) {
    const ConfigCase &c = GetParam();
    EXPECT_EQ(UserConfigDir(c.xdgConfigHome, c.home), c.expected);
}

const ConfigCase kConfigCases[] = {
    {"XdgConfigHome", "/x/conf", "/home/u", "/x/conf/qarn_test/"},
    {"XdgConfigHomeWithSeparator", "/x/conf/", "/home/u", "/x/conf/qarn_test/"},
    {"NoXdgConfigHome", nullptr, "/home/u", "/home/u/.config/qarn_test/"},
    {"EmptyXdgConfigHome", "", "/home/u", "/home/u/.config/qarn_test/"},
    // To be ignored, or the file would move with the working directory.
    {"RelativeXdgConfigHome", "conf", "/home/u", "/home/u/.config/qarn_test/"},
    {"RootAsXdgConfigHome", "/", "/home/u", "/qarn_test/"},
    {"XdgConfigHomeWithoutHome", "/x", nullptr, "/x/qarn_test/"},
    {"Neither", nullptr, nullptr, ""},
    {"NeitherAbsolute", "conf", "home", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, UserConfigDirTest, ::testing::ValuesIn(kConfigCases),
                         [](const ::testing::TestParamInfo<ConfigCase> &p) {
                             return p.param.name;
                         });

class InstalledDataDirTest : public ::testing::Test {
  protected:
    // <prefix>/bin/ and <prefix>/share/qarn_test/, the panel file there if asked.
    std::string MakeInstallation(bool withPanelFile) {
        std::filesystem::create_directories(dir_.file("bin"));
        std::filesystem::create_directories(dir_.file("share/qarn_test"));
        if (withPanelFile)
            testsupport::WriteFileBytes(dir_.file("share/qarn_test/test.uir"), "<ui/>");
        return dir_.file("bin/");
    }
    testsupport::TempDir dir_;
};

TEST_F(InstalledDataDirTest, TheDataFolderBesideTheProgramFolderMarksAnInstallation) {
    EXPECT_EQ(InstalledDataDir(MakeInstallation(true)), dir_.file("share/qarn_test/"));
}

TEST_F(InstalledDataDirTest, WithoutThePanelFileThereItIsTheBuildTree) {
    EXPECT_EQ(InstalledDataDir(MakeInstallation(false)), "");
}

TEST_F(InstalledDataDirTest, AProgramFolderElsewhereIsTheBuildTree) {
    MakeInstallation(true);
    std::filesystem::create_directories(dir_.file("build/bin"));
    EXPECT_EQ(InstalledDataDir(dir_.file("build/bin/")), "");
    EXPECT_EQ(InstalledDataDir(""), "");
}

TEST_F(InstalledDataDirTest, APanelFileThatIsAFolderDoesNotCount) {
    MakeInstallation(false);
    std::filesystem::create_directories(dir_.file("share/qarn_test/test.uir"));
    EXPECT_EQ(InstalledDataDir(dir_.file("bin/")), "");
}

}  // namespace
