#include "measure/spectrum.h"

#include <cstddef>

#include "measure/window.h"
#include "platform/analysis/analysis.h"

namespace qarn::measure {

double BinWeight(int k, int n) {
    return k == 0 || 2 * k == n ? 0.5 : 1.0;
}

PowerSpectrum ComputePowerSpectrum(const double *x, int n) {
    PowerSpectrum spectrum;
    if (x == nullptr || n < 1 || n > kMaxFftLength) return spectrum;
    // Both halves in one block: the imaginary part always lies n doubles past the real
    // part, so the transform's cached plan for this length fits every call.
    std::vector<double> work(2 * static_cast<std::size_t>(n), 0.0);
    double *re = work.data();
    double *im = re + n;
    const double *window = MeasureWindow(n);
    double sumW = 0.0;
    double sumW2 = 0.0;
    double sumWx = 0.0;
    for (int i = 0; i < n; ++i) {
        const double w = window[i];
        sumW += w;
        sumW2 += w * w;
        re[i] = w * x[i];
        sumWx += re[i];
    }
    if (FFT(re, im, n) != ANALYSIS_OK) return spectrum;

    const int bins = n / 2 + 1;
    const double scale = 2.0 / (static_cast<double>(n) * sumW2);
    spectrum.power.resize(bins);
    for (int k = 0; k < bins; ++k)
        spectrum.power[k] = BinWeight(k, n) * scale * (re[k] * re[k] + im[k] * im[k]);
    spectrum.windowedMean = sumWx / sumW;
    spectrum.n = n;
    return spectrum;
}

}  // namespace qarn::measure
