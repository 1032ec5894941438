#include "measure/lines.h"

#include <algorithm>
#include <cmath>

#include "measure/window.h"

namespace qarn::measure {

namespace {

constexpr int kHalf = kLobeHalfWidth;

constexpr int kLeaveFree = -1;

// The free bins within the lobe around `centre`, claimed for `owner` unless it is
// kLeaveFree. The line's position is the power-weighted centre of those bins: for a
// cosine-sum window the lobe's centroid is the line's frequency to within rounding,
// wherever it falls between bins.
Line Collect(const PowerSpectrum &s, std::vector<unsigned char> &owners, int centre, int owner) {
    Line line;
    line.centre = centre;
    const int last = static_cast<int>(s.power.size()) - 1;
    double moment = 0.0;
    for (int k = std::max(0, centre - kHalf); k <= std::min(last, centre + kHalf); ++k) {
        if (owners[k] != kOwnerNoise) continue;
        if (owner != kLeaveFree) owners[k] = static_cast<unsigned char>(owner);
        line.power += s.power[k];
        line.weight += BinWeight(k, s.n);
        moment += k * s.power[k];
        ++line.bins;
    }
    line.bin = line.power > 0.0 ? moment / line.power : centre;
    return line;
}

}  // namespace

double FoldedBin(double bin, int n) {
    double r = std::fmod(bin, static_cast<double>(n));
    if (r < 0.0) r += n;
    return r > n / 2.0 ? n - r : r;
}

SpectralLines FindLines(const PowerSpectrum &s) {
    SpectralLines lines;
    if (s.n < kMinSpectrumSamples) {
        lines.reason = s.n < 1 ? Reason::kBadArgument : Reason::kTooShort;
        return lines;
    }
    const int last = static_cast<int>(s.power.size()) - 1;  // n / 2
    std::vector<unsigned char> &owners = lines.owner;
    owners.assign(s.power.size(), kOwnerNoise);

    lines.dc = Collect(s, owners, 0, kOwnerDc);
    lines.peakBin = kHalf + 1;
    for (int k = kHalf + 2; k <= last; ++k)
        if (s.power[k] > s.power[lines.peakBin]) lines.peakBin = k;

    lines.tone = Collect(s, owners, lines.peakBin, kOwnerTone);
    for (int j = 0; j < kHarmonicCount; ++j) {
        const double bin = FoldedBin((j + kFirstHarmonic) * lines.tone.bin, s.n);
        lines.harmonic[j] =
            Collect(s, owners, static_cast<int>(std::lround(bin)), kOwnerHarmonic + j);
        lines.harmonic[j].bin = bin;  // known from the tone better than from its own lobe
    }

    for (int k = 0; k <= last; ++k) {
        if (owners[k] != kOwnerNoise) continue;
        lines.noisePower += s.power[k];
        lines.noiseWeight += BinWeight(k, s.n);
    }

    // The spur's bins stay noise: it is found, not removed.
    int spurBin = -1;
    for (int k = 0; k <= last; ++k)
        if (owners[k] == kOwnerNoise && (spurBin < 0 || s.power[k] > s.power[spurBin])) spurBin = k;
    if (spurBin >= 0) lines.spur = Collect(s, owners, spurBin, kLeaveFree);

    if (lines.peakBin <= 2 * kHalf)
        lines.reason = Reason::kToneNearDc;
    else if (lines.peakBin + kHalf >= last)
        lines.reason = Reason::kToneNearNyquist;
    else if (lines.noiseWeight > 0.0 && lines.tone.power < kToneOverNoise * lines.noisePower /
                                                               lines.noiseWeight *
                                                               lines.tone.weight)
        lines.reason = Reason::kNoTone;
    else
        lines.reason = Reason::kNone;
    return lines;
}

}  // namespace qarn::measure
