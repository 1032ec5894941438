// What every storage test starts from: a private directory, popups answered by the
// test, the program's start values, and file system calls that behave.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui_testing.h"
#include "tests/support/temp_dir.h"

class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Message boxes shown since the last call, as "title|text".
    std::vector<std::string> Messages();
    // What the status line of the main panel says.
    static std::string Status();
    // Names in the private directory, sorted.
    std::vector<std::string> DirectoryNames() const;

    testsupport::TempDir dir_;
};

inline std::string Box(const std::string &title, const std::string &text) {
    return title + "|" + text;
}

// Names the cases of a parameter table after their `name` member.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &c) const {
        return c.param.name;
    }
};
