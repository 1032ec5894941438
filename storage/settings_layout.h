// The layout of "qarntest.cfg": 32 fields of the shared state one after another, each
// little-endian, arrays element 0 first, nothing in between and no header.
#pragma once

#include <cstddef>

constexpr std::size_t kSettingsFileBytes = 316;
constexpr int kSettingsFieldCount = 32;

// One field: `count` elements of either `ints` or `doubles`; the check, when there is
// one, says whether a value read from a file may replace the current one.
struct SettingsField {
    int *ints;
    double *doubles;
    int count;
    std::size_t width;  // bytes of one element: 4 for an int, 8 for a double
    bool (*intAccepted)(int value);
    bool (*doubleAccepted)(double value);
};

extern const SettingsField kSettingsFields[kSettingsFieldCount];

// Takes into the shared state every element that the first `size` bytes hold whole and
// that passes its check; every other element keeps its value. Bytes after the layout
// are ignored.
void ParseSettings(const unsigned char *bytes, std::size_t size);
