#include "analysis/spektr.h"

#include "analysis/snr.h"
#include "analysis/spectrum_bins.h"
#include "analysis/window.h"
#include "platform/analysis/analysis.h"
#include "state/shared_state.h"

namespace {

constexpr int kSpectrumWindow = 5;  // 4-term Blackman-Harris

// The spectrum always takes the same window, so Window is filled again only when the
// record length (or the buffer itself) changes.
const double *SpectrumWindow(int n) {
    static const double *filled = nullptr;
    static int filledLength = 0;
    if (filled != Window || filledLength != n) {
        FillBpfWindow(Window, n, kSpectrumWindow);
        filled = Window;
        filledLength = n;
    }
    return Window;
}

}  // namespace

int SpektrAmplitudes(const double *samples, int n) {
    if (samples == nullptr || n < 1 || ArrayXRe == nullptr || ArrayXIm == nullptr ||
        Window == nullptr || Conv_Spectrum == nullptr)
        return 0;
    const int N = n < kSpectrumCapacity ? n : kSpectrumCapacity;
    const int K = N / 2;

    WindowRecord(samples, SpectrumWindow(N), N, ArrayXRe);

    // The record is real and only bins below N / 2 are used: the real-input transform,
    // without the conjugate upper half (ArrayXIm needs no zeros in then).
    RealFFT(ArrayXRe, ArrayXIm, N);

    // For odd N the divisor keeps its half while K is rounded down.
    BinAmplitudes(ArrayXRe, ArrayXIm, K, N / 2.0, Conv_Spectrum);
    return N;
}

int CalcSpektr(const double *samples, int n) {
    const int N = SpektrAmplitudes(samples, n);
    const int K = N / 2;

    if (N > 0) FingSNR(Conv_Spectrum, K);
    // The reference M is the largest bin, the first of equal ones, and only a value above
    // 0.0 counts: the strongest line FingSNR has just found, by the same rule.
    const double M = K > 0 && Conv_Spectrum[SnrPeakBin] > 0.0 ? Conv_Spectrum[SnrPeakBin] : 0.0;

    // 0 dB at the reference; a zero bin, or M = 0, falls to the floor.
    BinsToDecibels(Conv_Spectrum, K, M, kSpectrumFloorDb);
    return N;
}
