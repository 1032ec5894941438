/*
 * Turns text such as "sine:250:1+dc:0.5" into a list of terms, sums the terms to a voltage at a
 * given instant, and rounds voltages to 12-bit codes. ParseSignal cuts the text with SplitTerms
 * and fills one SignalTerm per piece through ParseTerm; SignalVolts later walks that list. Nothing
 * here changes state between calls, so equal arguments give an equal voltage, noise included. The
 * counter flag adds no volts, because SignalVolts reads only the terms and harmonicRatio.
 */
#include "emulator/signals.h"

#include <cctype>
#include <cmath>
#include <numbers>

#include "devlink/module_facts.h"
#include "devlink/refusal.h"
#include "emulator/text.h"

namespace qarn::emu {
namespace {

constexpr std::size_t kMaxTerms = 16;

using devlink::Refuse;

// '+' joins terms only before a term name, so "dc:1e+3" stays one term.
std::vector<std::string_view> SplitTerms(std::string_view text) {
    std::vector<std::string_view> terms;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast is needed because isalpha is undefined for negative char values. A '+' at the
        // very end joins nothing: it stays in its term, and ParseTerm then refuses that term.
        if (text[i] == '+' && i + 1 < text.size() &&
            std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
            terms.push_back(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    // Pushed even when empty, so empty text yields one empty piece, which ParseSignal refuses.
    terms.push_back(text.substr(begin));
    return terms;
}

// The term may be partly written when this returns false; ParseSignal passes a fresh one and drops
// it on failure.
bool ParseTerm(std::string_view text, SignalTerm &term, std::string *why) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    auto fields = Split(text, ':');
    const std::string_view kind = fields[0];
    auto number = [&](std::size_t i, double &v) { return ParseFinite(fields[i], v); };
    if (kind == "dc") {
        if (fields.size() != 2 || !number(1, term.volts))
            return Refuse(why, "bad term " + quoted + ": expected dc:VOLTS");
        term.kind = TermKind::Dc;
        return true;
    }
    if (kind == "noise") {
        if (fields.size() != 2 || !number(1, term.volts) || term.volts < 0)
            return Refuse(why, "bad term " + quoted + ": expected noise:VOLTS_RMS (not negative)");
        term.kind = TermKind::Noise;
        return true;
    }
    if (kind == "dac") {
        if (fields.size() != 1) return Refuse(why, "bad term " + quoted + ": dac takes no values");
        term.kind = TermKind::Dac;
        return true;
    }
    const bool sine = kind == "sine";
    if (!sine && kind != "square" && kind != "triangle")
        return Refuse(why, "unknown term " + quoted + " (dc, sine, square, triangle, noise, dac)");
    const std::string form = std::string(kind) + (sine ? ":HZ:VOLTS[:PHASE_DEG]" : ":HZ:VOLTS");
    double degrees = 0;
    // The field count comes first because number indexes fields unchecked, and && stops before a
    // missing one is touched. "sine:1000:2:90" has four fields and gets a phase of pi/2; a fourth
    // field on square or triangle is refused.
    bool ok = (fields.size() == 3 || (sine && fields.size() == 4)) && number(1, term.hz) &&
              number(2, term.volts) && (fields.size() == 3 || number(3, degrees));
    if (!ok || term.hz <= 0 || term.volts < 0)
        return Refuse(why, "bad term " + quoted + ": expected " + form +
                               " (frequency above 0, amplitude not negative)");
    term.kind = sine ? TermKind::Sine : kind == "square" ? TermKind::Square : TermKind::Triangle;
    term.phaseRad = degrees * std::numbers::pi / 180.0;
    return true;
}

// Each step is reversible (an addition, xor-shifts, odd multipliers), so distinct inputs keep
// distinct outputs.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Uses floor, not truncation, so -0.25 gives 0.75 and a wave keeps its shape before time zero.
double Fraction(double x) {
    return x - std::floor(x);
}

// Rises from 0 like a sine: 0, +1, 0, -1 over one period.
double Triangle(double phase) {
    if (phase < 0.25) return 4 * phase;
    if (phase < 0.75) return 2 - 4 * phase;
    return 4 * phase - 4;
}

}  // namespace

bool ParseSignal(std::string_view text, Signal &signal, std::string *why) {
    if (text == "counter") {
        signal = Signal{true, {}};
        return true;
    }
    Signal parsed;
    for (std::string_view piece : SplitTerms(text)) {
        if (piece == "counter") return Refuse(why, "counter cannot be combined with other terms");
        if (piece.empty()) return Refuse(why, "empty term in \"" + std::string(text) + "\"");
        SignalTerm term;
        if (!ParseTerm(piece, term, why)) return false;
        parsed.terms.push_back(term);
    }
    if (parsed.terms.size() > kMaxTerms) return Refuse(why, "more than 16 terms");
    // Assigned only after every term has passed, so refused text leaves signal as it was. The
    // whole struct is replaced, which also zeroes harmonicRatio, so distortion has to be set after
    // parsing.
    signal = std::move(parsed);
    return true;
}

const char *DefaultSignalText(int channel) {
    static constexpr const char *kDefaults[kChannels] = {
        "sine:1000:2",
        "sine:250:1+dc:0.5",
        "square:500:1.5",
        "triangle:100:3",
        "sine:1000:2+sine:3000:0.2+sine:5000:0.08",
        "noise:0.05",
        "sine:2000:0.12+dc:0.02",
        "dac",
    };
    return kDefaults[channel & 7];
}

Signal DefaultSignal(int channel) {
    Signal signal;
    // The result is ignored: a table entry that did not parse would leave the signal without
    // terms, which reads as 0 V.
    ParseSignal(DefaultSignalText(channel), signal, nullptr);
    return signal;
}

std::int16_t CodeFromVolts(double volts, int range) {
    double code =
        std::round(volts / kRangeVolts[static_cast<std::size_t>(range & 3)] * kFullScaleCodes);
    // Both limits are tested before the cast, since converting an out-of-range double to int16_t
    // is undefined. Positive full scale rounds to 2048 and is clipped to 2047; negative full scale
    // is exactly -2048.
    if (!(code > -2048.0)) return -2048;  // also NaN
    if (code > 2047.0) return 2047;
    return static_cast<std::int16_t>(code);
}

double GaussianAt(std::uint64_t seed, std::uint64_t key) {
    // Box-Muller: two uniform values make one normal value. The shift by 11 keeps 53 bits, as many
    // as a double holds exactly. The smallest u1 is 2^-53, so the magnitude never exceeds about
    // 8.6.
    std::uint64_t a = Mix(seed ^ Mix(key));
    std::uint64_t b = Mix(a);
    // (0, 1] so that the logarithm stays finite.
    double u1 = (static_cast<double>(a >> 11) + 1.0) * 0x1.0p-53;
    double u2 = static_cast<double>(b >> 11) * 0x1.0p-53;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double SignalVolts(const Signal &signal, int channel, double seconds, double dacVolts,
                   std::uint64_t noiseKey) {
    double v = 0;
    std::uint64_t noiseTerm = 0;
    for (const SignalTerm &t : signal.terms) {
        switch (t.kind) {
            case TermKind::Dc:
                v += t.volts;
                break;
            case TermKind::Sine: {
                const double phase = 2.0 * std::numbers::pi * Fraction(t.hz * seconds) + t.phaseRad;
                double sum = std::sin(phase);
                // Index k holds harmonic k + 2. The multiple is taken of the phase with its offset
                // included, so the distorted shape moves along with the sine.
                for (std::size_t k = 0; k < signal.harmonicRatio.size(); ++k)
                    if (signal.harmonicRatio[k] != 0.0)
                        sum +=
                            signal.harmonicRatio[k] * std::sin(static_cast<double>(k + 2) * phase);
                v += t.volts * sum;
                break;
            }
            case TermKind::Square:
                v += Fraction(t.hz * seconds) < 0.5 ? t.volts : -t.volts;
                break;
            case TermKind::Triangle:
                v += t.volts * Triangle(Fraction(t.hz * seconds));
                break;
            case TermKind::Noise: {
                // noiseTerm gives every noise term of a signal its own seed, so two of them do not
                // simply add up as one. Channel seeds lie 1000 apart, well above the 16 terms
                // allowed, so channels do not share seeds.
                std::uint64_t seed =
                    0x51A7E5EEDull + 1000u * static_cast<std::uint64_t>(channel) + noiseTerm++;
                v += t.volts * GaussianAt(seed, noiseKey);
                break;
            }
            case TermKind::Dac:
                v += dacVolts;
                break;
        }
    }
    return v;
}

bool UsesDac(const Signal &signal) {
    for (const SignalTerm &t : signal.terms)
        if (t.kind == TermKind::Dac) return true;
    return false;
}

}  // namespace qarn::emu
