// The program's folder in the user's configuration: the base-directory rules, from the
// environment, and the folders made private to the user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <ostream>
#include <string>

#include "formats/config_folder.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks how the configuration folder's path is chosen from two environment values and how the
// folder is created. The table passes its values to UserConfigDir as arguments, so those cases
// leave the environment alone. The last test sets the real variables for UserConfigFolder, puts
// XDG_CONFIG_HOME back, then tries MakeFolders inside a temporary folder.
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
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must differ.
                             return p.param.name;
                         });

TEST(UserConfigFolderTest, ReadsTheEnvironmentAndMakesThePrivateFolder) {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the text getenv returned. The pointer itself is later
    // only compared with null, which tells an unset variable from an empty one.
    const std::string saved = config == nullptr ? "" : config;
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    // Gives HOME a value when it has none, since the fallback path below is built from it.
    setenv("HOME", std::getenv("HOME") == nullptr ? "/root" : std::getenv("HOME"), 1);
    EXPECT_EQ(UserConfigFolder(), "/x/conf/qarn_test/");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(UserConfigFolder(), std::string(std::getenv("HOME")) + "/.config/qarn_test/");
    if (config == nullptr)
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);

    testsupport::TempDir dir;
    // Neither a nor b exists yet, so the parents have to be created as well.
    const std::string deep = dir.file("a/b/qarn_test/");
    ASSERT_TRUE(MakeFolders(deep));
    struct stat info {};
    ASSERT_EQ(::stat(deep.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: full access for the owner,
    // none for others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(MakeFolders(deep)) << "a folder that is there already";
}

}  // namespace
