// How a record's values relate to the converter. The module's codes are signed 12-bit,
// -2048 ... 2047, and code 2048 would be the range's full-scale voltage (5.0, 1.6, 0.5
// or 0.16 V). A record is given either in codes (as doubles) or in volts.
#pragma once

namespace qarn::measure {

constexpr int kBits = 12;
constexpr int kCodeMin = -2048;
constexpr int kCodeMax = 2047;
constexpr int kCodeCount = kCodeMax - kCodeMin + 1;
constexpr double kFullScaleCodes = 2048.0;  // amplitude of a full-scale sine, in codes

enum class Unit { kCodes, kVolts };

struct Scale {
    double rangeVolts = 5.0;  // the voltage of code 2048
    Unit unit = Unit::kCodes;
};

bool ValidScale(const Scale &scale);
// One code (one LSB) in the record's unit.
double Lsb(const Scale &scale);
// Amplitude of a full-scale sine (the 0 dBFS reference) in the record's unit.
double FullScale(const Scale &scale);
// Volts per unit of the record.
double VoltsPerUnit(const Scale &scale);

}  // namespace qarn::measure
