// What a measurement hands back: a value, or the reason it has none. A figure without
// meaning is never a NaN or an infinity that could end up on the panel as a number.
#pragma once

namespace qarn::measure {

enum class Reason {
    kNone = 0,         // the figure holds a value
    kNotMeasured,      // nothing computed it (a default-constructed figure)
    kBadArgument,      // null record, rate or range not positive and finite
    kNotFinite,        // the record holds a NaN, an infinity or a value beyond 1e100
    kTooShort,         // too few samples for this figure
    kDcOnly,           // no AC content at all
    kNoTone,           // no line stands clearly above the noise
    kToneNearDc,       // the tone's band reaches into the DC band
    kToneNearNyquist,  // the tone's band reaches past half the sample rate
    kClipped,          // samples at the converter's end codes: amplitudes are not the signal's
    kBelowResolution,  // noise or distortion below what double arithmetic resolves
    kHarmonicHidden,   // the harmonic falls on the tone or on DC and cannot be told apart
    kFitDiverged,      // the sine fit did not settle
    kFewCodes,         // the signal spans too few codes for a code-density test
    kFewPhases,        // warning: the tone revisits few phases (rate a simple multiple of it)
};

// Powers below this share of the tone's are rounding, not signal (-200 dBc): a record
// that visits only a few phases, or an unquantised one, has no noise to measure.
constexpr double kResolvedShare = 1e-20;

// Machine-readable name ("too_short"), stable for scripts and logs.
const char *ReasonCode(Reason reason);
// The text the user reads (Russian, like every text of the program); empty for kNone.
const char *ReasonText(Reason reason);

struct Figure {
    double value = 0.0;  // 0.0 whenever the figure is not valid
    Reason reason = Reason::kNotMeasured;
    bool valid() const { return reason == Reason::kNone; }
};

// A computed value; one that came out NaN or infinite is below resolution instead.
Figure Valued(double value);
Figure Missing(Reason reason);

}  // namespace qarn::measure
