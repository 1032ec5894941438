/*
 * Derives a channel's figures of merit from its windowed power spectrum. The record is examined
 * first, then transformed, then split into DC, tone, harmonics, spur and noise, and the powers of
 * those lines become levels and ratios. A reason found along the way replaces the figures it
 * spoils, while those that still hold, such as the offset, are kept.
 */
#include "measure/spectral_figures.h"

#include <cmath>

#include "measure/noise_theory.h"
#include "measure/record_check.h"
#include "measure/spectrum.h"

namespace qarn::measure {

namespace {

// 10 log10(power / reference), unless power is lost in rounding beside the tone.
Figure PowerDb(double power, double reference, double tone) {
    // The floor is tied to the tone, not to the reference, because rounding in the transform
    // scales with the strongest line. Written as a negated comparison, the test also turns away a
    // NaN power.
    if (!(power >= kResolvedShare * tone)) return Missing(Reason::kBelowResolution);
    return Valued(10.0 * std::log10(power / reference));
}

Figure Inverse(Figure db) {
    // A missing figure passes through with its reason and its 0.0 untouched.
    if (db.valid()) db.value = -db.value;
    return db;
}

// Every figure but the offset and the peak bin needs the tone.
void SetToneFigures(SpectralFigures &f, Figure value) {
    for (Figure *g : {&f.frequencyHz, &f.amplitude, &f.amplitudeVolts, &f.amplitudeDbfs, &f.sinadDb,
                      &f.snrDb, &f.thdDb, &f.sfdrDbc, &f.sfdrDbfs, &f.spurFrequencyHz, &f.enob,
                      &f.enobFullScale, &f.noiseFloorDbfs, &f.noiseDensityDbfsPerHz})
        *g = value;
    for (HarmonicFigure &h : f.harmonics) h.frequencyHz = h.levelDbc = value;
}

void SetLevels(SpectralFigures &f, const SpectralLines &lines, int n, double rateHz,
               const Scale &scale) {
    const double tone = lines.tone.power;
    // A sine of amplitude A has power A^2 / 2, so in codes the 0 dBFS power is 2048^2 / 2. A tone
    // of amplitude 1024 has a quarter of that and reads about -6.02 dBFS.
    const double fullScale = FullScale(scale);
    const double fullScalePower = fullScale * fullScale / 2.0;
    // Noise per interior bin. The bins the lines own hold noise too: the same density is
    // assumed under them, so the noise of the whole band is this times n / 2.
    const double density = lines.noisePower / lines.noiseWeight;
    const double noise = density * n / 2.0;

    double distortion = 0.0;
    double largestSpur = lines.spur.power;
    f.spurFrequencyHz = Valued(lines.spur.bin * f.binWidthHz);
    for (int j = 0; j < kHarmonicCount; ++j) {
        const Line &h = lines.harmonic[j];
        distortion += h.power;
        f.harmonics[j].levelDbc =
            h.bins > 0 ? PowerDb(h.power, tone, tone) : Missing(Reason::kHarmonicHidden);
        // The search starts from the largest non-harmonic spur and the comparison is strict, so on
        // a tie that spur keeps its place and spurHarmonic stays 0.
        if (h.power > largestSpur) {
            largestSpur = h.power;
            f.spurHarmonic = j + kFirstHarmonic;
            f.spurFrequencyHz = Valued(h.bin * f.binWidthHz);
        }
    }
    // Everything but DC and the tone, with the noise under those two bands filled in.
    const double other =
        lines.noisePower + distortion + density * (lines.dc.weight + lines.tone.weight);
    f.amplitude = Valued(std::sqrt(2.0 * tone));
    f.amplitudeVolts = Valued(f.amplitude.value * VoltsPerUnit(scale));
    f.amplitudeDbfs = PowerDb(tone, fullScalePower, tone);
    // PowerDb gives the unwanted power over the tone, a negative number for a usable signal;
    // Inverse flips it into the usual positive ratio. THD below keeps the negative sign.
    f.sinadDb = Inverse(PowerDb(other, tone, tone));
    f.snrDb = Inverse(PowerDb(noise, tone, tone));
    f.thdDb = PowerDb(distortion, tone, tone);
    f.sfdrDbc = Inverse(PowerDb(largestSpur, tone, tone));
    f.sfdrDbfs = Inverse(PowerDb(largestSpur, fullScalePower, tone));
    // A spur lost in rounding has no meaningful position either, so its frequency takes the same
    // reason.
    if (!f.sfdrDbc.valid()) f.spurFrequencyHz = Missing(f.sfdrDbc.reason);
    f.enob = f.sinadDb.valid() ? Valued(EnobFromSinad(f.sinadDb.value)) : f.sinadDb;
    f.enobFullScale = f.sinadDb.valid() && f.amplitudeDbfs.valid()
                          ? Valued(EnobFullScale(f.sinadDb.value, f.amplitudeDbfs.value))
                          : f.sinadDb;
    f.noiseFloorDbfs = PowerDb(noise, fullScalePower * n / 2.0, tone);  // per bin of n / 2
    // Dividing by rate / 2 instead of n / 2 bins makes this the noise floor less 10 log10(bin
    // width): with 100 Hz bins it lies 20 dB below the floor.
    f.noiseDensityDbfsPerHz = PowerDb(noise, fullScalePower * rateHz / 2.0, tone);
}

}  // namespace

SpectralFigures MeasureSpectrum(const double *x, int n, double rateHz, const Scale &scale) {
    SpectralFigures f;
    const RecordFacts facts = ExamineRecord(x, n, scale);
    Reason reason = facts.reason;
    // A bad rate overrides kNone and kDcOnly, but a record with unusable values keeps kNotFinite.
    if (reason != Reason::kNotFinite && !(std::isfinite(rateHz) && rateHz > 0.0))
        reason = Reason::kBadArgument;
    // A kDcOnly record is still transformed, because its offset and peak bin can be reported
    // without a tone.
    const PowerSpectrum spectrum = reason == Reason::kBadArgument || reason == Reason::kNotFinite
                                       ? PowerSpectrum{}
                                       : ComputePowerSpectrum(x, n);
    if (spectrum.n == 0) {
        // A refused transform, such as one for a record that is too long, also ends here and is
        // reported as kBadArgument.
        f.status = reason == Reason::kNotFinite ? reason : Reason::kBadArgument;
        SetToneFigures(f, Missing(f.status));
        f.peakFrequencyHz = f.offset = f.offsetVolts = Missing(f.status);
        return f;
    }
    f.binWidthHz = rateHz / n;
    f.offset = Valued(spectrum.windowedMean);
    f.offsetVolts = Valued(spectrum.windowedMean * VoltsPerUnit(scale));

    const SpectralLines lines = FindLines(spectrum);
    f.peakBin = lines.peakBin;
    // The order of these steps sets which reason wins: kTooShort replaces even kDcOnly, while the
    // other line reasons count only if nothing was wrong before. They are merged after the peak
    // frequency is set, so a record with no clear tone still shows its largest bin.
    if (lines.reason == Reason::kTooShort) reason = lines.reason;
    f.peakFrequencyHz =
        reason == Reason::kNone ? Valued(lines.peakBin * f.binWidthHz) : Missing(reason);
    if (reason == Reason::kNone) reason = lines.reason;
    if (reason != Reason::kNone) {
        f.status = reason;
        SetToneFigures(f, Missing(reason));
        return f;
    }

    if (facts.clipped) {
        // The tone is where it is, but its amplitude and every ratio are the clipping's.
        f.status = Reason::kClipped;
        SetToneFigures(f, Missing(Reason::kClipped));
    } else {
        SetLevels(f, lines, n, rateHz, scale);
        f.status = Reason::kNone;
    }
    // This must follow the branch above, since SetToneFigures has wiped the frequencies of a
    // clipped record and SetLevels does not fill in the tone's or the harmonics'.
    f.frequencyHz = Valued(lines.tone.bin * f.binWidthHz);
    for (int j = 0; j < kHarmonicCount; ++j)
        f.harmonics[j].frequencyHz = Valued(lines.harmonic[j].bin * f.binWidthHz);
    return f;
}

}  // namespace qarn::measure
