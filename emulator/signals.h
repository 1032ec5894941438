// The physical signals on the eight inputs, in volts at an instant, and their
// conversion to 12-bit codes through an input range.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devlink/module_facts.h"

namespace qarn::emu {

constexpr int kChannels = 8;

enum class TermKind { Dc, Sine, Square, Triangle, Noise, Dac };

struct SignalTerm {
    TermKind kind = TermKind::Dc;
    double hz = 0;
    double volts = 0;  // level, amplitude, peak or RMS
    double phaseRad = 0;
};

struct Signal {
    bool counter = false;  // the frame number as a code, whatever the range
    std::vector<SignalTerm> terms;
    // The input stage's distortion: harmonics 2..5 of every sine term, as amplitude ratios
    // to that term (0: none).
    std::array<double, 4> harmonicRatio{};
};

// "dc:V", "sine:HZ:V[:DEG]", "square:HZ:V", "triangle:HZ:V", "noise:VRMS", "dac",
// joined by '+'; or "counter" alone.
bool ParseSignal(std::string_view text, Signal &signal, std::string *why);

// A different, recognisable signal on every input.
const char *DefaultSignalText(int channel);
Signal DefaultSignal(int channel);

// round(volts / full scale * 2048), clipped like a 12-bit converter.
std::int16_t CodeFromVolts(double volts, int range);

// The counter signal's codes repeat after this many frames.
constexpr std::uint64_t kCounterPeriod = 4096;

// The code of the counter signal in a frame.
inline std::int16_t CounterCode(std::uint64_t frame) {
    return static_cast<std::int16_t>(static_cast<int>(frame % kCounterPeriod) - 2048);
}

// A standard normal value that depends only on (seed, key): repeatable noise.
double GaussianAt(std::uint64_t seed, std::uint64_t key);

// The signal's voltage at `seconds`; `dacVolts` is the DAC output then, `noiseKey` picks
// the noise value.
double SignalVolts(const Signal &signal, int channel, double seconds, double dacVolts,
                   std::uint64_t noiseKey);

bool UsesDac(const Signal &signal);

}  // namespace qarn::emu
