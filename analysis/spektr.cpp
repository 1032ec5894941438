#include "analysis/spektr.h"

#include <cmath>

#include "analysis/snr.h"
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

// 0 dB at the reference; NaN and -inf (a zero bin, or M = 0) fall to the floor too.
double ToDb(double amplitude, double reference) {
    const double db = 20.0 * std::log10(amplitude / reference);
    return db >= kSpectrumFloorDb ? db : kSpectrumFloorDb;
}

}  // namespace

int SpektrAmplitudes(const double *samples, int n) {
    if (samples == nullptr || n < 1 || ArrayXRe == nullptr || ArrayXIm == nullptr ||
        Window == nullptr || Conv_Spectrum == nullptr)
        return 0;
    const int N = n < kSpectrumCapacity ? n : kSpectrumCapacity;
    const int K = N / 2;

    for (int i = 0; i < N; ++i) {
        ArrayXRe[i] = samples[i];
        ArrayXIm[i] = 0.0;
    }
    FillBpfWindow(Window, N, kSpectrumWindow);
    for (int i = 0; i < N; ++i) ArrayXRe[i] = ArrayXRe[i] * Window[i];

    FFT(ArrayXRe, ArrayXIm, N);

    // For odd N the divisor keeps its half while K is rounded down.
    const double scale = N / 2.0;
    for (int k = 0; k < K; ++k)
        Conv_Spectrum[k] = std::sqrt(ArrayXRe[k] * ArrayXRe[k] + ArrayXIm[k] * ArrayXIm[k]) / scale;
    return N;
}

int CalcSpektr(const double *samples, int n) {
    const int N = SpektrAmplitudes(samples, n);
    const int K = N / 2;

    double M = 0.0;
    for (int k = 0; k < K; ++k)
        if (Conv_Spectrum[k] > M) M = Conv_Spectrum[k];

    if (N > 0) FingSNR(Conv_Spectrum, K);

    for (int k = 0; k < K; ++k) Conv_Spectrum[k] = ToDb(Conv_Spectrum[k], M);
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
