/*
 * Puts the global state that storage tests change back to known values before and after each test,
 * so that tests do not depend on their order. It also returns messages, status text and directory
 * names in forms that compare directly.
 */
#include "tests/storage/storage_fixture.h"

#include <algorithm>
#include <filesystem>

#include "formats/atomic_file.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/storage/settings_values.h"
#include "tests/support/program_env.h"

void StorageTest::SetUp() {
    testsupport::PrepareProgram();
    // The results are dropped: taking them clears what an earlier test left, so Messages() starts
    // from nothing.
    qarn::ui::testing::TakeMessages();
    qarn::ui::testing::TakeFileDialogs();
    atomic_file_calls = DefaultAtomicFileCalls();
    ApplySettings(StartSettings());
}

void StorageTest::TearDown() {
    atomic_file_calls = DefaultAtomicFileCalls();
    ApplySettings(StartSettings());
    cfg_file[0] = '\0';
}

std::vector<std::string> StorageTest::Messages() {
    std::vector<std::string> out;
    for (const auto &m : qarn::ui::testing::TakeMessages()) out.push_back(Box(m.title, m.text));
    return out;
}

std::string StorageTest::Status() {
    return testsupport::TextOf(ManualPanelHandle, MAIN_STATUS_TEXT);
}

std::vector<std::string> StorageTest::DirectoryNames() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir_.path()))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}
