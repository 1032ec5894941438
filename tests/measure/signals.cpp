/*
 * Builds synthetic records, in codes until ToVolts turns them into volts as the last step.
 * MakeAnalogue adds up tone, components and noise, and MakeSine rounds the sum and limits it to
 * the end codes unless quantise is off. Convert takes the place of that rounding when the code
 * edges are uneven, so it needs an unquantised record. Each call seeds its own generator, so equal
 * settings give equal records.
 */
#include "tests/measure/signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "measure/scale.h"

namespace measuretest {

using qarn::measure::kCodeMax;
using qarn::measure::kCodeMin;
using qarn::measure::kFullScaleCodes;

std::vector<double> MakeAnalogue(const SineRecord &r) {
    std::mt19937_64 gen(r.seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    const double w = 2.0 * std::numbers::pi * r.frequencyHz;
    std::vector<double> x(r.n);
    for (int i = 0; i < r.n; ++i) {
        double t = i / r.rateHz;
        // Shifts the instant for the tone and its components alike. Jitter and noise draw from one
        // generator, so turning jitter on changes the noise values too.
        if (r.jitterSeconds > 0.0) t += r.jitterSeconds * noise(gen);
        double v = r.offset + r.amplitude * std::cos(w * t + r.phase);
        for (const Component &c : r.components)
            v += r.amplitude * std::pow(10.0, c.dbc / 20.0) *
                 std::cos(c.order * (w * t + r.phase) + c.phase);
        if (r.noiseRms > 0.0) v += r.noiseRms * noise(gen);
        x[i] = v;
    }
    return x;
}

std::vector<double> MakeSine(const SineRecord &r) {
    std::vector<double> x = MakeAnalogue(r);
    if (r.quantise)
        for (double &v : x) v = std::clamp(std::round(v), double{kCodeMin}, double{kCodeMax});
    return x;
}

std::vector<double> IdealEdges() {
    std::vector<double> edges;
    for (int k = kCodeMin + 1; k <= kCodeMax; ++k) edges.push_back(k - 0.5);
    return edges;
}

std::vector<double> Convert(const std::vector<double> &analogue,
                            const std::vector<double> &lowerEdges) {
    std::vector<double> codes(analogue.size());
    for (std::size_t i = 0; i < analogue.size(); ++i) {
        // The number of edges at or below the value is the code's offset from the bottom.
        const auto above = std::upper_bound(lowerEdges.begin(), lowerEdges.end(), analogue[i]);
        // A value below the first edge gives kCodeMin and one above the last gives kCodeMax, so no
        // separate clamp is needed.
        codes[i] = kCodeMin + static_cast<double>(above - lowerEdges.begin());
    }
    return codes;
}

std::vector<double> ToVolts(const std::vector<double> &codes, double rangeVolts) {
    std::vector<double> v(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) v[i] = codes[i] * rangeVolts / kFullScaleCodes;
    return v;
}

double AmplitudeAt(double dbfs) {
    return kFullScaleCodes * std::pow(10.0, dbfs / 20.0);
}

}  // namespace measuretest
