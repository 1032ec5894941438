// Why a file could not be read or written, in words for the status line.
#pragma once

#include <string>

// Not an errno value: the path names something other than a regular file.
constexpr int kNotRegularFile = -1;

// The reason for an errno value (or kNotRegularFile); 0 when the system gave none.
std::string FileErrorText(int error);
