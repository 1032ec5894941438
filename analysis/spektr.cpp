#include "analysis/spektr.h"

#include "analysis/snr.h"
#include "analysis/spectrum_bins.h"
#include "analysis/trace_color.h"
#include "analysis/window.h"
#include "app/shared_state.h"
#include "display/main_panel_controls.h"
#include "platform/analysis/analysis.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kSpectrumWindow = 5;  // 4-term Blackman-Harris
constexpr double kEnobOffsetDb = 1.76;
constexpr double kDbPerBit = 6.02;

double EffectiveBits(double snrDb) {
    return snrDb == kSnrSentinel ? 0.0 : (snrDb - kEnobOffsetDb) / kDbPerBit;
}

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

int DrawSpektr(int panel, int control, const double *samples, int n) {
    const int N = CalcSpektr(samples, n);
    if (N < 1) return 0;
    const int K = N / 2;
    const double df = RealRate * 1000.0 / N;  // RealRate is in kHz, the axis in Hz

    SetCtrlAttribute(panel, control, ATTR_YNAME, "дБ");
    SetCtrlAttribute(panel, control, ATTR_XNAME, "Гц");
    if (K > 0)
        PlotWaveform(panel, control, Conv_Spectrum, K, VAL_DOUBLE, 1.0, 0.0, 0.0, df,
                     VAL_VERTICAL_BAR, 0, 0, 1, TraceColor());
    SetCtrlVal(ManualPanelHandle, MAIN_SNR, SNR_parm);
    SetCtrlVal(ManualPanelHandle, MAIN_SPECTRUM_AUX_1, SnrPeakBin * df);
    SetCtrlVal(ManualPanelHandle, MAIN_SPECTRUM_AUX_2, EffectiveBits(SNR_parm));
    return 0;
}
