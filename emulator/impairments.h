// The converter's imperfections, for measurement tests: harmonic distortion per input,
// gain and offset errors per range, code widths that are not one LSB (missing codes
// among them) and sampling-time jitter. Each has a ground truth that a measurement of
// the module must find (docs/emulator.md); by default there are none and the converter
// is ideal.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/signals.h"

namespace qarn::emu {

constexpr int kFirstDistortion = 2;  // HD2 ... HD5
constexpr int kLastDistortion = 5;
constexpr int kDistortionCount = kLastDistortion - kFirstDistortion + 1;
// Codes whose width can be changed: the end codes also hold everything beyond them.
constexpr int kLowestWidthCode = -2047;
constexpr int kHighestWidthCode = 2046;
constexpr double kLargestJitterPs = 1.0e6;

struct Impairments {
    // Per input, harmonics 2..5 in dBc against each sine term; 0 dB ratio = none set.
    std::array<std::array<double, kDistortionCount>, kChannels> harmonicDbc{};
    std::array<std::array<bool, kDistortionCount>, kChannels> harmonicSet{};
    std::array<double, 4> gainPercent{};  // per range: the codes read this much high
    std::array<double, 4> offsetLsb{};    // per range: added before rounding
    std::map<int, double> widthErrorLsb;  // code -> its width less one LSB (-1: missing)
    double jitterPs = 0.0;                // rms of the sampling instants' scatter

    bool Any() const;
};

// "CH:hdN=DBC[,hdN=DBC]..." with N 2..5 and DBC 0 or below.
bool ParseDistortion(std::string_view text, Impairments &impairments, std::string *why);
// "R:PERCENT", R 0..3, |PERCENT| at most 50.
bool ParseGainError(std::string_view text, Impairments &impairments, std::string *why);
// "R:LSB", |LSB| at most 2048.
bool ParseOffsetError(std::string_view text, Impairments &impairments, std::string *why);
// "CODE:LSB", CODE -2047..2046, LSB -1..10.
bool ParseWidthError(std::string_view text, Impairments &impairments, std::string *why);
bool ParseMissingCode(std::string_view text, Impairments &impairments, std::string *why);
// "PS", 0 .. 1e6.
bool ParseJitter(std::string_view text, Impairments &impairments, std::string *why);

// The amplitude of harmonic k (2..5) of a sine term over the term's own, per input.
std::array<std::array<double, kDistortionCount>, kChannels> HarmonicRatios(const Impairments &i);

// The converter as the impairments make it: volts on a range to a code.
class Converter {
  public:
    explicit Converter(const Impairments &impairments);
    std::int16_t Code(double volts, int range) const;
    // The sampling instant's error (seconds) for the sample of `key`.
    double JitterSeconds(std::uint64_t key) const;

  private:
    std::array<double, 4> gain_{};
    std::array<double, 4> offset_{};
    bool ideal_ = true;
    std::vector<double> transitions_;  // lower edge of codes -2047 ... 2047, in LSB
    double jitterSeconds_ = 0.0;
};

// What the impairments should make a measurement give, one trace line each (without
// the "IMPAIRMENT " prefix), for the signals given: the tones of sine terms are known.
std::vector<std::string> GroundTruth(const Impairments &impairments,
                                     const std::array<Signal, kChannels> &signals);

}  // namespace qarn::emu
