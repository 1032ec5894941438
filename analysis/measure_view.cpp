/*
 * Puts the latest measurement on screen as text on its own panel, as markers over a spectrum, or
 * as two traces over the ADC codes. It computes no figures: it reads the shared results in
 * ChannelMeasurement and the values stored with them, so MeasureChannel has to run before these
 * functions draw. MeasurementWanted closes the loop by telling how deep that measurement must go
 * for what is on show. A negative MeasuredChannel means there is nothing to show. The panel handle
 * is dropped as soon as a write finds the panel gone.
 */
#include "analysis/measure_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/measure_table.h"
#include "analysis/trace_color.h"
#include "measure/lines.h"
#include "platform/ui/ui.h"
#include "state/data_meta.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

int MeasurePanelHandle = 0;
int CodeErrorView = 0;

namespace {

constexpr int kToneMarkColor = 0xFF0000;
constexpr int kHarmonicMarkColor = 0x00FFFF;
constexpr int kInlColor = 0x00FFFF;
// A mark sits on the highest of the bins this near the line's frequency.
constexpr int kMarkReachBins = 1;

// The panel went with the main panel it belongs to: a handle of it is no longer good.
void DropIfGone(int result) {
    if (result == UIE_BAD_PANEL) MeasurePanelHandle = 0;
}

// The displayed level (dB) of the spectrum near `hz`: Conv_Spectrum holds the bins of the
// spectrum just drawn.
double ShownLevel(double hz, double binHz, int bins) {
    // Rounds to the nearest bin: 1000 Hz with bins 29.3 Hz apart is 34.13, so bins 33 to 35 are
    // compared. The range test below keeps the reach inside the bins at both ends of the spectrum.
    const long centre = std::lround(hz / binHz);
    double level = -1e300;
    for (long k = centre - kMarkReachBins; k <= centre + kMarkReachBins; ++k)
        if (k >= 0 && k < bins) level = std::max(level, Conv_Spectrum[k]);
    return level;
}

}  // namespace

MeasureDepth MeasurementWanted() {
    // The open panel lists every group and the DNL/INL view needs the code density, so either asks
    // for everything. The spectrum view alone needs just the figures behind its marks.
    if (MeasurePanelHandle > 0 || (GraphType == 2 && CodeErrorView != 0)) return kMeasureWhole;
    return GraphType == 1 ? kMeasureSpectrum : kMeasureNothing;
}

int ShowMeasurements() {
    if (MeasurePanelHandle <= 0) return 0;
    if (MeasuredChannel < 0) return ShowNoMeasurement("Нет измерения");
    const std::string header =
        MeasurementHeaderText(MeasuredChannel, MeasuredPoints, MeasuredRateHz, DataRateKnown(),
                              DataMeta, ChannelScale.rangeVolts);
    // This write also finds out whether the panel still exists: DropIfGone may zero the handle,
    // which is why it is tested again before the table is built.
    DropIfGone(SetCtrlVal(MeasurePanelHandle, MEAS_HEADER, header.c_str()));
    if (MeasurePanelHandle <= 0) return 0;
    const std::string table = MeasurementTableText(ChannelMeasurement, ChannelScale);
    SetCtrlVal(MeasurePanelHandle, MEAS_TABLE, table.c_str());
    return 0;
}

int ShowNoMeasurement(const char *why) {
    if (MeasurePanelHandle <= 0) return 0;
    DropIfGone(SetCtrlVal(MeasurePanelHandle, MEAS_HEADER, why));
    // Clears the table so that figures of an earlier measurement do not stay under the message.
    if (MeasurePanelHandle > 0) SetCtrlVal(MeasurePanelHandle, MEAS_TABLE, "");
    return 0;
}

int DrawSpectrumMarks(int panel, int control, int spectrumPoints) {
    const qarn::measure::SpectralFigures &s = ChannelMeasurement.spectrum;
    // Fewer than 2 points leave no bin to mark, and 0 would divide the rate by zero below.
    if (MeasuredChannel < 0 || !s.frequencyHz.valid() || spectrumPoints < 2) return 0;
    const int bins = spectrumPoints / 2;
    // spectrumPoints must be the length the drawn spectrum really used, after its cap, or the bins
    // looked up belong to other frequencies. For 4096 points at 120000 Hz there are 2048 bins,
    // about 29.3 Hz apart.
    const double binHz = MeasuredRateHz / spectrumPoints;
    double x[1 + qarn::measure::kHarmonicCount];
    double y[1 + qarn::measure::kHarmonicCount];
    x[0] = s.frequencyHz.value;
    y[0] = ShownLevel(x[0], binHz, bins);
    int plot = PlotXY(panel, control, x, y, 1, VAL_DOUBLE, VAL_DOUBLE, VAL_SCATTER, 0, 0, 1,
                      kToneMarkColor);
    if (plot > 0) SetPlotAttribute(panel, control, plot, ATTR_PLOT_LG_TEXT, "Тон");
    int n = 0;
    for (const qarn::measure::HarmonicFigure &h : s.harmonics) {
        // Harmonics without a level or a frequency are skipped and the rest packed to the front,
        // so n counts just the points to plot.
        if (!h.levelDbc.valid() || !h.frequencyHz.valid()) continue;
        x[n] = h.frequencyHz.value;
        y[n] = ShownLevel(x[n], binHz, bins);
        ++n;
    }
    if (n == 0) return 0;
    plot = PlotXY(panel, control, x, y, n, VAL_DOUBLE, VAL_DOUBLE, VAL_SCATTER, 0, 0, 1,
                  kHarmonicMarkColor);
    if (plot > 0) SetPlotAttribute(panel, control, plot, ATTR_PLOT_LG_TEXT, "Гармоники 2–6");
    return 0;
}

int DrawCodeErrors(int panel, int control) {
    // DrawHyst gives a narrow record a fixed X range and 10 divisions; if it drew on this graph
    // before, both must be undone or the traces would be cut to that range.
    SetAxisScalingMode(panel, control, VAL_XAXIS, VAL_AUTOSCALE, 0.0, 0.0);
    SetCtrlAttribute(panel, control, ATTR_XDIVISIONS, VAL_AUTO);
    SetCtrlAttribute(panel, control, ATTR_YNAME, "МЗР");
    const qarn::measure::CodeDensity &d = ChannelMeasurement.codeDensity;
    if (MeasuredChannel < 0 || d.status != qarn::measure::Reason::kNone || d.dnl.empty()) {
        const qarn::measure::Reason why =
            MeasuredChannel < 0 ? qarn::measure::Reason::kNotMeasured : d.status;
        // With no traces to draw, the axis name carries the reason.
        const std::string name =
            std::string("Коды АЦП (DNL и INL нет: ") + qarn::measure::ReasonText(why) + ")";
        SetCtrlAttribute(panel, control, ATTR_XNAME, name.c_str());
        return 0;
    }
    SetCtrlAttribute(panel, control, ATTR_XNAME, "Коды АЦП");
    const double first = d.firstCode;
    const int count = static_cast<int>(d.dnl.size());
    // Element i is drawn at code firstCode + i: first is the starting X and the step is 1.
    int plot = PlotWaveform(panel, control, d.dnl.data(), count, VAL_DOUBLE, 1.0, 0.0, first, 1.0,
                            VAL_THIN_LINE, 0, 0, 1, TraceColor());
    if (plot > 0) SetPlotAttribute(panel, control, plot, ATTR_PLOT_LG_TEXT, "DNL");
    // Uses the length of dnl, so inl must hold at least as many values.
    plot = PlotWaveform(panel, control, d.inl.data(), count, VAL_DOUBLE, 1.0, 0.0, first, 1.0,
                        VAL_THIN_LINE, 0, 0, 1, kInlColor);
    if (plot > 0) SetPlotAttribute(panel, control, plot, ATTR_PLOT_LG_TEXT, "INL");
    return 0;
}
