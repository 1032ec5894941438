#include "analysis/spektr.h"

#include "analysis/snr.h"
#include "analysis/trace_color.h"
#include "measure/precision.h"
#include "platform/ui/ui.h"
#include "state/data_meta.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace {

constexpr double kEnobOffsetDb = 1.76;
constexpr double kDbPerBit = 6.02;

double EffectiveBits(double snrDb) {
    return snrDb == kSnrSentinel ? 0.0 : (snrDb - kEnobOffsetDb) / kDbPerBit;
}

}  // namespace

int DrawSpektr(int panel, int control, const double *samples, int n) {
    const int N = CalcSpektr(samples, n);
    if (N < 1) return 0;
    const int K = N / 2;
    // The rate the block was taken at (a loaded file's own, when its metadata gives it), in
    // hertz like the axis.
    const double df = DataRateHz() / N;

    SetCtrlAttribute(panel, control, ATTR_YNAME, "дБ");
    SetCtrlAttribute(panel, control, ATTR_XNAME, "Гц");
    if (K > 0)
        PlotWaveform(panel, control, Conv_Spectrum, K, VAL_DOUBLE, 1.0, 0.0, 0.0, df,
                     VAL_VERTICAL_BAR, 0, 0, 1, TraceColor());
    SetCtrlVal(ManualPanelHandle, MAIN_SNR, SNR_parm);
    // The strongest bin's frequency is known to a bin's width: no digit finer than that.
    SetCtrlAttribute(ManualPanelHandle, MAIN_SPECTRUM_AUX_1, ATTR_PRECISION,
                     qarn::measure::FrequencyDecimals(df));
    SetCtrlVal(ManualPanelHandle, MAIN_SPECTRUM_AUX_1, SnrPeakBin * df);
    SetCtrlVal(ManualPanelHandle, MAIN_SPECTRUM_AUX_2, EffectiveBits(SNR_parm));
    return 0;
}
