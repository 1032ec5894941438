// What a converter should reach, to compare measured figures with.
#pragma once

namespace qarn::measure {

// 10 log10(1.5) and 20 log10(2): the 1.76 dB and 6.02 dB of the textbooks, exactly.
extern const double kSineToQuantisationDb;
extern const double kDbPerBit;

// SNR of an ideal `bits`-bit converter for a sine at `amplitudeDbfs` (0 or below):
// 6.02 bits + 1.76 + amplitudeDbfs.
double QuantisationSnrDb(int bits, double amplitudeDbfs);

// SNR that sampling-time jitter of rms `jitterSeconds` leaves on a tone of `toneHz`,
// whatever its amplitude: -20 log10(2 pi f sigma).
double JitterSnrDb(double toneHz, double jitterSeconds);

// Two independent noises, each given as an SNR against the same tone, together.
double CombinedSnrDb(double firstDb, double secondDb);

// ENOB of a SINAD measured on a sine at `amplitudeDbfs`: as measured, and referred to
// full scale (the noise taken against a full-scale sine instead of the actual one).
double EnobFromSinad(double sinadDb);
double EnobFullScale(double sinadDb, double amplitudeDbfs);

}  // namespace qarn::measure
