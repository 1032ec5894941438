// The help box: the version, the module, the keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/help_about.h"
#include "state/shared_state.h"

namespace {

TEST(HelpTest, SaysTheVersionTheModuleAndTheKeys) {
    // This flag decides between the "not found" line and the module's name, so the text is built
    // once for each state.
    QarnInitOk = 0;
    std::string text = HelpText();
    EXPECT_EQ(text.rfind("qarn_test " QARN_TEST_VERSION " ", 0), 0u) << text;
    EXPECT_NE(text.find("Модуль не найден."), std::string::npos);
    EXPECT_NE(text.find("Ctrl+S — сохранить данные"), std::string::npos);
    QarnInitOk = 1;
    std::strcpy(ModuleName, "QARN-1");
    text = HelpText();
    EXPECT_NE(text.find("Модуль: QARN-1."), std::string::npos) << text;
    // The flag and the name are global, so they are put back for the tests that run later in the
    // same process.
    QarnInitOk = 0;
    ModuleName[0] = '\0';
}

}  // namespace
