#include "analysis/statistics_view.h"

#include "analysis/statistics.h"
#include "analysis/trace_color.h"
#include "platform/analysis/analysis.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace {

constexpr int kHystIntervals = 10;
constexpr double kNarrowSpan = 10.0;  // below this the record gets a fixed window
constexpr int kNarrowHalfWidth = 5;
constexpr double kAxisShift = 0.5;
// A centre beyond this cannot be an ADC code and would not convert to int safely.
constexpr double kLargestCentre = 1.0e9;

}  // namespace

int ShowAcDc(const double *x, int n) {
    CalcAcDc(x, n);
    SetCtrlVal(ManualPanelHandle, MAIN_AC_ESTIMATE, Ac);
    SetCtrlVal(ManualPanelHandle, MAIN_DC_ESTIMATE, Dc);
    SetCtrlVal(ManualPanelHandle, MAIN_MEAN, Mx);
    SetCtrlVal(ManualPanelHandle, MAIN_STD_DEV, Dx);
    return 0;
}

int DrawHyst(int panel, int control, const double *x, int n) {
    double hi = 0.0;
    double lo = 0.0;
    int hiIndex = 0;
    int loIndex = 0;
    if (MaxMin1D(x, n, &hi, &hiIndex, &lo, &loIndex) != ANALYSIS_OK) return 0;

    const double centre = (hi + lo) / 2.0;
    if (hi - lo < kNarrowSpan) {
        if (!(centre > -kLargestCentre && centre < kLargestCentre)) return 0;
        const int mid = static_cast<int>(centre);  // truncates toward zero
        lo = mid - kNarrowHalfWidth;
        hi = mid + kNarrowHalfWidth;
        SetCtrlAttribute(panel, control, ATTR_XDIVISIONS, kHystIntervals);
        SetAxisScalingMode(panel, control, VAL_XAXIS, VAL_MANUAL, lo, hi);
    } else {
        SetAxisScalingMode(panel, control, VAL_XAXIS, VAL_AUTOSCALE, 0.0, 0.0);
        SetCtrlAttribute(panel, control, ATTR_XDIVISIONS, VAL_AUTO);
    }

    int counts[kHystIntervals];
    double axis[kHystIntervals];
    // Refused only for values no ADC gives (infinite or NaN extremes).
    if (Histogram(x, n, lo, hi, counts, axis, kHystIntervals) != ANALYSIS_OK) return 0;
    for (double &position : axis) position += kAxisShift;
    PlotXY(panel, control, axis, counts, kHystIntervals, VAL_DOUBLE, VAL_INTEGER, VAL_VERTICAL_BAR,
           0, 0, 1, TraceColor());
    return 0;
}
