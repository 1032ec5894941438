// What the test hooks of ui_testing.h change in the toolkit's behaviour.
#pragma once

#include <string>

#include "platform/ui/ui_testing.h"

namespace qarn::ui {

bool Testing();  // popups then open no windows

void RecordMessage(const std::string &title, const std::string &text);

struct FileAnswer {
    bool cancel = true;
    std::string path;
};
// The next queued answer; a cancel when none is queued.
FileAnswer TakeFileAnswer();
void RecordFileDialog(const qarn::ui::testing::FileDialog &dialog);

}  // namespace qarn::ui
