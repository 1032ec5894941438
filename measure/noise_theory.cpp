/*
 * Keeps every ratio in decibels, so amplitude corrections are plain additions, and obtains ENOB by
 * solving the ideal converter's SNR formula for its bits.
 */
#include "measure/noise_theory.h"

#include <cmath>
#include <numbers>

namespace qarn::measure {

const double kSineToQuantisationDb = 10.0 * std::log10(1.5);
const double kDbPerBit = 20.0 * std::log10(2.0);

double QuantisationSnrDb(int bits, double amplitudeDbfs) {
    return kDbPerBit * bits + kSineToQuantisationDb + amplitudeDbfs;
}

double JitterSnrDb(double toneHz, double jitterSeconds) {
    return -20.0 * std::log10(2.0 * std::numbers::pi * toneHz * jitterSeconds);
}

double CombinedSnrDb(double firstDb, double secondDb) {
    // Noise-to-signal power ratios add, not decibels: 60 dB with 60 dB gives about 57 dB.
    return -10.0 * std::log10(std::pow(10.0, -firstDb / 10.0) + std::pow(10.0, -secondDb / 10.0));
}

double EnobFromSinad(double sinadDb) {
    return (sinadDb - kSineToQuantisationDb) / kDbPerBit;
}

double EnobFullScale(double sinadDb, double amplitudeDbfs) {
    return EnobFromSinad(sinadDb - amplitudeDbfs);
}

}  // namespace qarn::measure
