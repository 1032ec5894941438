/*
 * Runs the spectrum first because its tone frequency starts the sine fit, and the fit's frequency
 * in turn tells the code-density test how far the phase advances per sample.
 */
#include "measure/measure.h"

namespace qarn::measure {

Measurement MeasureRecord(const double *x, int n, double rateHz, const Scale &scale) {
    Measurement m;
    m.spectrum = MeasureSpectrum(x, n, rateHz, scale);
    if (!m.spectrum.frequencyHz.valid()) {
        // No tone: nothing to fit, and a histogram of anything but a sine is no
        // code-density test.
        const Reason why = m.spectrum.status;
        m.fit.status = why;
        m.codeDensity.status = why;
        // Neither later step runs on this path, so each of their figures is given the spectrum's
        // reason here.
        for (Figure *f : {&m.fit.frequencyHz, &m.fit.frequencyUncertaintyHz, &m.fit.amplitude,
                          &m.fit.amplitudeVolts, &m.fit.phaseRad, &m.fit.offset, &m.fit.offsetVolts,
                          &m.fit.residualRms, &m.fit.residualRmsVolts, &m.fit.sinadDb, &m.fit.enob,
                          &m.codeDensity.dnlMax.value, &m.codeDensity.dnlMin.value,
                          &m.codeDensity.inlMax.value, &m.codeDensity.inlMin.value})
            *f = Missing(why);
        return m;
    }
    m.fit = FitSine(x, n, rateHz, scale, m.spectrum.frequencyHz.value);
    // A failed fit does not stop the histogram test: 1000 Hz at 100000 Hz gives 0.01 cycles per
    // sample from either source.
    const double frequency =
        m.fit.frequencyHz.valid() ? m.fit.frequencyHz.value : m.spectrum.frequencyHz.value;
    m.codeDensity = MeasureCodeDensity(x, n, scale, frequency / rateHz);
    return m;
}

}  // namespace qarn::measure
