/*
 * Parses the converter's error settings, applies them to voltages and writes out the figures a
 * measurement should find. The Parse functions change the Impairments only after a text has passed
 * in full, so settings add up over several calls and a refusal leaves the earlier ones standing. A
 * Converter works out its gains, offsets and transition table when constructed, and later changes
 * to the Impairments do not reach it. Distortion is not applied there but leaves through
 * HarmonicRatios as amplitude ratios. GroundTruth computes its figures by formula from the
 * Impairments and the signals, without running a Converter.
 */
#include "emulator/impairments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "devlink/module_facts.h"
#include "devlink/refusal.h"
#include "emulator/text.h"

namespace qarn::emu {
namespace {

// At most 50 percent either way keeps the gain factor within 0.5 to 1.5, so it stays positive and
// GroundTruth can take its logarithm.
constexpr double kLargestGainPercent = 50.0;
constexpr double kLargestOffsetLsb = 2048.0;
constexpr double kLargestWidthErrorLsb = 10.0;
// Keyed by the sample's tick like the noise, but a generator of its own.
constexpr std::uint64_t kJitterSeed = 0x717E5C10CCull;

using devlink::Refuse;

// "N:VALUE" with N an unsigned integer up to `max`.
bool IndexAndNumber(std::string_view text, std::uint64_t max, std::uint64_t &index, double &value) {
    const auto fields = Split(text, ':');
    return fields.size() == 2 && ParseUnsigned(fields[0], max, index) &&
           ParseFinite(fields[1], value);
}

// "CODE:VALUE" with a signed CODE.
bool CodeAndNumber(std::string_view text, int &code, double &value) {
    const auto fields = Split(text, ':');
    if (fields.size() != 2) return false;
    double c = 0;
    // The code is read as a double because it may be negative. The floor test refuses fractions
    // such as 1.5, and the range test must come before the cast, which is undefined for a value
    // that int cannot hold.
    if (!ParseFinite(fields[0], c) || c != std::floor(c) || c < kLowestWidthCode ||
        c > kHighestWidthCode)
        return false;
    code = static_cast<int>(c);
    return ParseFinite(fields[1], value);
}

std::string Fixed(double value, int decimals) {
    char text[64];
    // snprintf cuts a longer text at 63 characters instead of running past the buffer.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Signed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.*f", decimals, value);
    return text;
}

// Up to ten significant digits without trailing zeros, so a setting reads much as it was typed:
// 0.5 gives "0.5".
std::string Short(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

}  // namespace

bool Impairments::Any() const {
    // The flags are tested and not the levels, because 0 dBc is a valid level as well as the
    // default value.
    for (const auto &set : harmonicSet)
        for (bool s : set)
            if (s) return true;
    for (int r = 0; r < 4; ++r)
        if (gainPercent[static_cast<std::size_t>(r)] != 0.0 ||
            offsetLsb[static_cast<std::size_t>(r)] != 0.0)
            return true;
    return !widthErrorLsb.empty() || jitterPs > 0.0;
}

bool ParseDistortion(std::string_view text, Impairments &impairments, std::string *why) {
    const std::string form =
        "--distortion wants CH:hdN=DBC[,hdN=DBC]... with CH 0..7, N 2..5 "
        "and DBC 0 or below, not \"" +
        std::string(text) + "\"";
    const std::size_t colon = text.find(':');
    std::uint64_t channel = 0;
    if (colon == std::string_view::npos || !ParseUnsigned(text.substr(0, colon), 7, channel))
        return Refuse(why, form);
    // Work on copies, written back after the last item: "0:hd2=-60,hd9=-50" is refused without
    // setting hd2. Harmonics set for this input by an earlier call are kept, and a repeated
    // harmonic takes the last level.
    auto levels = impairments.harmonicDbc[channel];
    auto set = impairments.harmonicSet[channel];
    for (std::string_view item : Split(text.substr(colon + 1), ',')) {
        const auto parts = Split(item, '=');
        double dbc = 0;
        // The sizes are tested first, since the later tests index parts[1] and the third character
        // of parts[0].
        if (parts.size() != 2 || parts[0].size() != 3 || parts[0].substr(0, 2) != "hd" ||
            parts[0][2] < '0' + kFirstDistortion || parts[0][2] > '0' + kLastDistortion ||
            !ParseFinite(parts[1], dbc) || dbc > 0.0)
            return Refuse(why, form);
        // "hd3" gives index 3 - 2 = 1.
        const auto k = static_cast<std::size_t>(parts[0][2] - '0' - kFirstDistortion);
        levels[k] = dbc;
        set[k] = true;
    }
    impairments.harmonicDbc[channel] = levels;
    impairments.harmonicSet[channel] = set;
    return true;
}

bool ParseGainError(std::string_view text, Impairments &impairments, std::string *why) {
    std::uint64_t range = 0;
    double percent = 0;
    if (!IndexAndNumber(text, 3, range, percent) || std::fabs(percent) > kLargestGainPercent)
        return Refuse(why,
                      "--gain-error wants R:PERCENT with R 0..3 and |PERCENT| at most 50, "
                      "not \"" +
                          std::string(text) + "\"");
    impairments.gainPercent[range] = percent;
    return true;
}

bool ParseOffsetError(std::string_view text, Impairments &impairments, std::string *why) {
    std::uint64_t range = 0;
    double lsb = 0;
    if (!IndexAndNumber(text, 3, range, lsb) || std::fabs(lsb) > kLargestOffsetLsb)
        return Refuse(why, "--offset-error wants R:LSB with R 0..3 and |LSB| at most 2048, not \"" +
                               std::string(text) + "\"");
    impairments.offsetLsb[range] = lsb;
    return true;
}

bool ParseWidthError(std::string_view text, Impairments &impairments, std::string *why) {
    int code = 0;
    double lsb = 0;
    // An error of -1 is a width of zero. Nothing lower may pass, since a negative width would put
    // the transitions out of order and break the binary search in Converter::Code.
    if (!CodeAndNumber(text, code, lsb) || lsb < -1.0 || lsb > kLargestWidthErrorLsb)
        return Refuse(why, "--dnl wants CODE:LSB with CODE -2047..2046 and LSB -1..10, not \"" +
                               std::string(text) + "\"");
    // Zero removes the entry and stores nothing, so that an empty map means no width errors; Any
    // and the Converter rely on this. It also takes back a missing code set before.
    if (lsb == 0.0)
        impairments.widthErrorLsb.erase(code);
    else
        impairments.widthErrorLsb[code] = lsb;
    return true;
}

bool ParseMissingCode(std::string_view text, Impairments &impairments, std::string *why) {
    double c = 0;
    if (!ParseFinite(text, c) || c != std::floor(c) || c < kLowestWidthCode ||
        c > kHighestWidthCode)
        return Refuse(why,
                      "--missing-code wants a code -2047..2046, not \"" + std::string(text) + "\"");
    // The same entry as a width error of -1, replacing whatever was set for this code.
    impairments.widthErrorLsb[static_cast<int>(c)] = -1.0;
    return true;
}

bool ParseJitter(std::string_view text, Impairments &impairments, std::string *why) {
    double ps = 0;
    if (!ParseFinite(text, ps) || ps < 0.0 || ps > kLargestJitterPs)
        return Refuse(why, "--jitter wants PS, 0 to 1000000 picoseconds rms, not \"" +
                               std::string(text) + "\"");
    impairments.jitterPs = ps;
    return true;
}

std::array<std::array<double, kDistortionCount>, kChannels> HarmonicRatios(const Impairments &i) {
    std::array<std::array<double, kDistortionCount>, kChannels> ratios{};
    // Amplitude ratios, hence the division by 20: -40 dBc gives 0.01. An input without the
    // harmonic keeps 0, while a harmonic set at 0 dBc gives 1.
    for (std::size_t c = 0; c < ratios.size(); ++c)
        for (std::size_t k = 0; k < ratios[c].size(); ++k)
            if (i.harmonicSet[c][k]) ratios[c][k] = std::pow(10.0, i.harmonicDbc[c][k] / 20.0);
    return ratios;
}

Converter::Converter(const Impairments &impairments)
    : jitterSeconds_(impairments.jitterPs * 1e-12) {
    for (std::size_t r = 0; r < 4; ++r) {
        gain_[r] = 1.0 + impairments.gainPercent[r] / 100.0;
        offset_[r] = impairments.offsetLsb[r];
        // Exact comparison is enough: untouched settings give exactly 1 and 0.
        if (gain_[r] != 1.0 || offset_[r] != 0.0) ideal_ = false;
    }
    if (impairments.widthErrorLsb.empty()) return;
    ideal_ = false;
    // A code wider or narrower by e moves every transition above it by e: the codes above
    // keep their widths, and only this code's differs from one LSB.
    transitions_.resize(kHighestCode - kLowestCode);
    double shift = 0.0;
    // Entry k is the lower edge of code k, so it moves with the errors of the codes below it, the
    // last being k - 1. With code 5 missing, the edge of 6 falls from 5.5 to 4.5, level with the
    // edge of 5, and the edge of 7 falls from 6.5 to 5.5, which leaves code 6 one LSB wide.
    for (int k = kLowestCode + 1; k <= kHighestCode; ++k) {
        auto error = impairments.widthErrorLsb.find(k - 1);
        if (error != impairments.widthErrorLsb.end()) shift += error->second;
        transitions_[static_cast<std::size_t>(k - kLowestCode - 1)] = k - 0.5 + shift;
    }
}

std::int16_t Converter::Code(double volts, int range) const {
    if (ideal_) return CodeFromVolts(volts, range);
    // The mask keeps the index within the four ranges; a range of 5 is taken as 1.
    const auto r = static_cast<std::size_t>(range & 3);
    // The level in LSB. The offset is added after the gain and is not scaled by it: 1000 LSB with
    // a 1 percent gain error and an offset of 2 becomes 1012.
    const double x = volts / kRangeVolts[r] * kFullScaleCodes * gain_[r] + offset_[r];
    // NaN compares false with every transition, so the search below would run to the end and give
    // the highest code.
    if (std::isnan(x)) return kLowestCode;
    if (transitions_.empty()) {
        const double code = std::round(x);
        // Clip while still a double: the cast to 16 bits is undefined for values out of its range.
        if (!(code > kLowestCode)) return kLowestCode;
        if (code > kHighestCode) return kHighestCode;
        return static_cast<std::int16_t>(code);
    }
    // Transitions of equal level (a missing code) are all passed: the code above comes.
    const auto above = std::upper_bound(transitions_.begin(), transitions_.end(), x);
    // The number of edges at or below x, counted up from the lowest code. With code 5 missing, x =
    // 4.7 has passed the edges of both 5 and 6 at 4.5 and reads 6.
    return static_cast<std::int16_t>(kLowestCode + (above - transitions_.begin()));
}

double Converter::JitterSeconds(std::uint64_t key) const {
    return jitterSeconds_ > 0.0 ? jitterSeconds_ * GaussianAt(kJitterSeed, key) : 0.0;
}

std::vector<std::string> GroundTruth(const Impairments &impairments,
                                     const std::array<Signal, kChannels> &signals) {
    std::vector<std::string> lines;
    for (std::size_t c = 0; c < kChannels; ++c) {
        std::string line;
        double sum = 0.0;
        double largest = -1e300;
        for (std::size_t k = 0; k < kDistortionCount; ++k) {
            if (!impairments.harmonicSet[c][k]) continue;
            const double dbc = impairments.harmonicDbc[c][k];
            line += " hd" + std::to_string(k + kFirstDistortion) + "_dbc=" + Fixed(dbc, 2);
            // Harmonic powers add, hence the division by 10 here: two harmonics at -60 dBc sum to
            // 2e-6, a thd_db of -56.99, while sfdr_dbc is 60.00 from the largest alone.
            sum += std::pow(10.0, dbc / 10.0);
            largest = std::max(largest, dbc);
        }
        // An input without harmonics gets no line, which also keeps a zero sum out of the
        // logarithm.
        if (line.empty()) continue;
        lines.push_back("distortion ch=" + std::to_string(c) + line + " thd_db=" +
                        Fixed(10.0 * std::log10(sum), 2) + " sfdr_dbc=" + Fixed(-largest, 2) +
                        " (of every sine term, before quantisation)");
    }
    for (std::size_t r = 0; r < 4; ++r) {
        const double g = impairments.gainPercent[r];
        const double o = impairments.offsetLsb[r];
        // An error of 1 percent gives a factor of 1.010000 and +0.0864 dB.
        if (g != 0.0)
            lines.push_back("gain range=" + std::to_string(r) + " error_percent=" + Short(g) +
                            " amplitude_factor=" + Fixed(1 + g / 100, 6) +
                            " amplitude_db=" + Signed(20 * std::log10(1 + g / 100), 4));
        if (o != 0.0)
            lines.push_back("offset range=" + std::to_string(r) + " offset_lsb=" + Short(o) +
                            " offset_volts=" + Fixed(o * kRangeVolts[r] / kFullScaleCodes, 6));
    }
    // The map is ordered, so the lines come in ascending code. The comparison with -1 is exact
    // because ParseMissingCode stores exactly that value.
    for (const auto &[code, lsb] : impairments.widthErrorLsb)
        lines.push_back(std::string(lsb == -1.0 ? "missing" : "width") +
                        " code=" + std::to_string(code) + " dnl_lsb=" + Signed(lsb, 4) +
                        " (against one LSB; measured against the mean width)");
    if (impairments.jitterPs > 0.0) {
        const double sigma = impairments.jitterPs * 1e-12;
        lines.push_back("jitter rms_ps=" + Short(impairments.jitterPs) +
                        " snr_db=-20log10(2*pi*f*sigma) with quantisation "
                        "-10log10(10^(-snrq/10)+10^(-snrj/10))");
        // A channel of one tone (and a constant) is the case the formula describes.
        for (std::size_t c = 0; c < kChannels; ++c) {
            const SignalTerm *tone = nullptr;
            double level = 0.0;
            bool plain = !signals[c].counter;
            for (const SignalTerm &t : signals[c].terms) {
                // Only the first sine is taken as the tone; a second one falls to the last branch
                // and rules the input out. Constants add up, as they move the tone towards
                // clipping.
                if (t.kind == TermKind::Sine && tone == nullptr)
                    tone = &t;
                else if (t.kind == TermKind::Dc)
                    level += t.volts;
                else
                    plain = false;
            }
            if (!plain || tone == nullptr) continue;
            // A tone of 1000 Hz with 1000000 ps rms gives 2*pi*0.001, or 44.04 dB.
            const double snrj = -20.0 * std::log10(2.0 * std::numbers::pi * tone->hz * sigma);
            std::string line = "jitter ch=" + std::to_string(c) + " tone_hz=" + Short(tone->hz) +
                               " snr_jitter_db=" + Fixed(snrj, 2);
            for (std::size_t r = 0; r < 4; ++r) {
                if (!(std::fabs(level) + tone->volts < kRangeVolts[r])) continue;  // clips
                const double dbfs = 20.0 * std::log10(tone->volts / kRangeVolts[r]);
                // The ideal 12-bit figure of 74.01 dB for a full-scale sine, lowered by the tone's
                // distance from full scale: a tone of half the range is 6.02 dB down and gets
                // 67.99.
                const double snrq = 6.02059991327962 * 12 + 1.76091259055681 + dbfs;
                // The noise powers add, so two equal ratios of 70 dB combine to 66.99.
                const double both =
                    -10.0 * std::log10(std::pow(10.0, -snrq / 10) + std::pow(10.0, -snrj / 10));
                line += " range" + std::to_string(r) + "_snr_db=" + Fixed(both, 2);
            }
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace qarn::emu
