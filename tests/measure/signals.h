// Synthetic records for the measurement tests and benchmark: a sine through a 12-bit
// converter, with what a real one adds (harmonics, spurs, noise, sampling jitter,
// uneven code widths), from seeded generators.
#pragma once

#include <vector>

namespace measuretest {

struct Component {
    double order;  // multiple of the tone's frequency (2, 3 ... a harmonic; 1.37 a spur)
    double dbc;    // level against the tone
    double phase;  // radians
};

struct SineRecord {
    int n = 4096;
    double rateHz = 100000.0;
    double frequencyHz = 1000.0;
    double amplitude = 1000.0;  // codes, peak
    double offset = 0.0;        // codes
    double phase = 0.0;         // of the cosine at the first sample
    std::vector<Component> components;
    double noiseRms = 0.0;       // codes, white, before the converter
    double jitterSeconds = 0.0;  // rms of the sampling instants
    bool quantise = true;        // round to codes and stop at the end codes
    unsigned seed = 1;
};

// The record in codes (whole numbers when quantised).
std::vector<double> MakeSine(const SineRecord &r);

// The analogue record (codes, not rounded) before the converter: what it sees.
std::vector<double> MakeAnalogue(const SineRecord &r);

// Codes through a converter whose code k (kCodeMin < k <= kCodeMax) starts at
// lowerEdges[k - kCodeMin - 1] (in codes; an ideal converter has k - 0.5).
std::vector<double> Convert(const std::vector<double> &analogue,
                            const std::vector<double> &lowerEdges);
std::vector<double> IdealEdges();

// Codes to volts for a range of `rangeVolts` at code 2048.
std::vector<double> ToVolts(const std::vector<double> &codes, double rangeVolts);

// Amplitude in codes of a sine at `dbfs`.
double AmplitudeAt(double dbfs);

}  // namespace measuretest
