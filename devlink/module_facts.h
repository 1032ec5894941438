// Facts of the Qarn module that every party relies on: how many device objects there can
// be and how they are named, the input ranges and the converter's codes.
#pragma once

#include <array>
#include <cstdint>

namespace qarn {

// Device objects "\\.\OrvDevUsb0" ... "\\.\OrvDevUsb127": one per virtual slot.
constexpr int kSlotCount = 128;
constexpr const char *kDeviceObjectPrefix = "OrvDevUsb";
// How the program and the module library name a device object ("\\.\" + prefix + slot).
constexpr const char *kDeviceObjectPath = "\\\\.\\OrvDevUsb";

// Full-scale voltage of input range index 0..3.
constexpr std::array<double, 4> kRangeVolts = {5.0, 1.6, 0.5, 0.16};
// Signed 12-bit codes: this many codes stand for the full-scale voltage.
constexpr int kFullScaleCodes = 2048;
constexpr std::int16_t kLowestCode = -2048;
constexpr std::int16_t kHighestCode = 2047;

}  // namespace qarn
