// Where the program looks for its panel file: an installation is told from the build tree
// by the data folder beside the program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program_paths.h"
#include "tests/support/temp_dir.h"

namespace {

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
