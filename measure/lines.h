// Where the lines of a power spectrum lie and which bins each one owns: DC, the tone
// (the largest line above DC), its harmonics 2 ... 6 folded into 0 ... rate / 2, and the
// largest remaining line. Every bin belongs to one owner at most; what no line owns is
// noise.
#pragma once

#include <vector>

#include "measure/result.h"
#include "measure/spectrum.h"

namespace qarn::measure {

constexpr int kFirstHarmonic = 2;
constexpr int kLastHarmonic = 6;
constexpr int kHarmonicCount = kLastHarmonic - kFirstHarmonic + 1;

// Fewer samples leave too few noise bins beside the DC band, the tone and five harmonics.
constexpr int kMinSpectrumSamples = 256;

// A tone must hold this many times the noise power that falls into its own band (10 dB);
// the largest of 50,000 bands of pure noise stays below 4 times.
constexpr double kToneOverNoise = 10.0;

enum BinOwner : unsigned char {
    kOwnerNoise = 0,
    kOwnerDc = 1,
    kOwnerTone = 2,
    kOwnerHarmonic = 3,  // + (harmonic - 2)
};

struct Line {
    double bin = 0.0;     // position in bins, below one bin
    int centre = 0;       // its nearest bin
    double power = 0.0;   // sum over the bins it owns
    double weight = 0.0;  // noise those bins hold, in interior bins (see BinWeight)
    int bins = 0;         // bins it owns: none when earlier lines took them all
};

struct SpectralLines {
    Reason reason = Reason::kNotMeasured;  // kNone, kTooShort, kToneNear..., kNoTone
    int peakBin = 0;                       // the largest bin above the DC band
    Line dc;
    Line tone;
    Line harmonic[kHarmonicCount];  // harmonic[j] is harmonic j + 2
    Line spur;                      // largest line among the noise bins (counted as noise)
    double noisePower = 0.0;        // sum over the noise bins
    double noiseWeight = 0.0;
    std::vector<unsigned char> owner;  // BinOwner of each bin
};

SpectralLines FindLines(const PowerSpectrum &spectrum);

// Where a component at `bin` of an n-sample record appears in bins 0 ... n / 2.
double FoldedBin(double bin, int n);

}  // namespace qarn::measure
