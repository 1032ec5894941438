// Draws the current data block on the main graph: the selected channel's waveform, all
// channels of the block, its spectrum or its histogram, with statistics and the glitch
// counter.
#include <cstdio>
#include <cstdlib>

#include "analysis/measure_view.h"
#include "analysis/spektr.h"
#include "analysis/statistics_view.h"
#include "display/graph_screen.h"
#include "platform/ui/ui.h"
#include "state/convert_ad_value.h"
#include "state/data_meta.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"

namespace {

// Trace colours of the all-channels view, by column.
constexpr int ChannelPlotColor[8] = {0xFFFF00, 0xFFFFFF, 0x00FF00, 0xFF00FF,
                                     0xFF0000, 0x0000FF, 0xC0C0C0, 0x000000};
constexpr double kGlitchThreshold = 100.0;

// Producers keep the block within the buffers; a block that does not fit is not drawn.
bool BlockFitsBuffers() {
    return DataNch >= 0 && DataNch <= 8 && DataNPoints >= 0 && DataNPoints <= kDataDoubleCapacity &&
           static_cast<long long>(DataNPoints) * DataNch <= kDataCapacity;
}

int ColumnOf(int channel) {
    int column = 0;
    for (int j = 0; j < channel; ++j)
        if (DrawChanOn[j] != 0) ++column;
    return column;
}

void ExtractColumn(int column) {
    for (int i = 0; i < DataNPoints; ++i) DataDouble[i] = Data[i * DataNch + column];
}

// ConvertAdValue of each code present, once: a redraw of all channels converts a million
// samples, but a 12-bit converter gives at most 4,096 codes. Filled for the codes between
// the column's lowest and highest, by ConvertAdValue itself.
double ConvertedCode[65536];

// DataDouble[i] = ConvertAdValue(code of sample i in the column, gain, AdcFormat).
void ConvertColumn(int column, int gain) {
    if (DataNPoints < 1) return;
    const std::int16_t *code = Data + column;
    const int stride = DataNch;
    int lowest = code[0];
    int highest = lowest;
    for (int i = 1; i < DataNPoints; ++i) {
        const int c = code[i * stride];
        lowest = c < lowest ? c : lowest;
        highest = c > highest ? c : highest;
    }
    if (highest - lowest >= DataNPoints) {  // as many codes as samples: nothing to share
        for (int i = 0; i < DataNPoints; ++i)
            DataDouble[i] = ConvertAdValue(code[i * stride], gain, AdcFormat);
        return;
    }
    for (int c = lowest; c <= highest; ++c)
        ConvertedCode[c - lowest] = ConvertAdValue(static_cast<std::int16_t>(c), gain, AdcFormat);
    for (int i = 0; i < DataNPoints; ++i) DataDouble[i] = ConvertedCode[code[i * stride] - lowest];
}

// At most one glitch per redraw, however many jumps the channel has.
void CountGlitch() {
    for (int i = 0; i + 1 < DataNPoints; ++i) {
        if (std::abs(DataDouble[i] - DataDouble[i + 1]) > kGlitchThreshold) {
            ++Gluks;
            return;
        }
    }
}

void PlotChannel(int channel, int color) {
    const int p = ManualPanelHandle;
    int plot = PlotWaveform(p, MAIN_GRAPH, DataDouble, DataNPoints, VAL_DOUBLE, 1.0, 0.0, 0.0, 1.0,
                            VAL_THIN_LINE, 0, 0, 1, color);
    char legend[16];
    std::snprintf(legend, sizeof legend, "Ch%1u", static_cast<unsigned>(channel + 1));
    if (plot > 0) SetPlotAttribute(p, MAIN_GRAPH, plot, ATTR_PLOT_LG_TEXT, legend);
}

void DrawWaveform() {
    const int p = ManualPanelHandle;
    SetCtrlAttribute(p, MAIN_GRAPH, ATTR_GRAPH_EXTRA, 0);
    SetCtrlAttribute(p, MAIN_GRAPH, ATTR_XDIVISIONS, VAL_AUTO);
    ConvertColumn(ColumnOf(SoftChannel), DrawGain[SoftChannel]);
    ShowAcDc(DataDouble, DataNPoints);
    SetCtrlAttribute(p, MAIN_GRAPH, ATTR_YNAME, AdcFormat != 0 ? "Вольты" : "Коды АЦП");
    SetCtrlAttribute(p, MAIN_GRAPH, ATTR_XNAME, "Отсчеты");
    if (AllChanDraw == 0) {
        PlotChannel(SoftChannel, GraphColor[0]);
        return;
    }
    int column = 0;
    for (int j = 0; j < 8; ++j) {
        if (DrawChanOn[j] == 0) continue;
        ConvertColumn(column, DrawGain[j]);
        PlotChannel(j, ChannelPlotColor[column]);
        ++column;
    }
}

void DrawSpectrumView() {
    ShowAcDc(DataDouble, DataNPoints);
    SetCtrlAttribute(ManualPanelHandle, MAIN_GRAPH, ATTR_XDIVISIONS, VAL_AUTO);
    DrawSpektr(ManualPanelHandle, MAIN_GRAPH, DataDouble, DataNPoints);
    DrawSpectrumMarks(ManualPanelHandle, MAIN_GRAPH,
                      DataNPoints < kSpectrumCapacity ? DataNPoints : kSpectrumCapacity);
}

void DrawHistogramView() {
    const int p = ManualPanelHandle;
    SetCtrlAttribute(p, MAIN_GRAPH, ATTR_GRAPH_EXTRA, 0);
    ShowAcDc(DataDouble, DataNPoints);
    // In place of the ten intervals, the width of every code and the transitions' error.
    if (CodeErrorView != 0) {
        DrawCodeErrors(p, MAIN_GRAPH);
        return;
    }
    SetCtrlAttribute(p, MAIN_GRAPH, ATTR_YNAME, "Гистограмма");
    SetCtrlAttribute(p, MAIN_GRAPH, ATTR_XNAME, "Коды АЦП");
    DrawHyst(p, MAIN_GRAPH, DataDouble, DataNPoints);
}

}  // namespace

int DrawGraphScreen() {
    // Until a run returns, Data belongs to it: draw when it is over.
    if (AcquisitionBusy != 0) {
        RedrawPending = 1;
        return 0;
    }
    RedrawPending = 0;
    if (DataOn == 0 || !BlockFitsBuffers()) return 0;
    const int p = ManualPanelHandle;
    DeleteGraphPlot(p, MAIN_GRAPH, VAL_ALL_PLOTS, VAL_DELAYED_DRAW);
    if (SoftChannel < 0 || SoftChannel > 7 || DrawChanOn[SoftChannel] == 0) {
        DeleteGraphPlot(p, MAIN_GRAPH, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
        ForgetMeasurement();
        ShowNoMeasurement("Выбранный канал не входит в блок");
        return 0;
    }

    ExtractColumn(ColumnOf(SoftChannel));
    CountGlitch();
    SetCtrlVal(p, MAIN_GLITCH_COUNT, Gluks);
    // On the codes, before a view converts them.
    MeasureChannel(DataDouble, DataNPoints, SoftChannel, DrawGain[SoftChannel], DataRateHz(),
                   MeasurementWanted());

    // The spectrum and the histogram work on codes, which DataDouble holds now.
    switch (GraphType) {
        case 0: DrawWaveform(); break;
        case 1: DrawSpectrumView(); break;
        case 2: DrawHistogramView(); break;
        default: break;
    }
    ShowMeasurements();
    return 0;
}

int MeasureSelectedChannel() {
    if (AcquisitionBusy != 0) {
        RedrawPending = 1;
        ShowNoMeasurement("Идёт сбор данных: измерения появятся после него");
        return 0;
    }
    if (DataOn == 0 || !BlockFitsBuffers()) {
        ShowNoMeasurement("Нет данных: ни собранного, ни загруженного блока");
        return 0;
    }
    if (SoftChannel < 0 || SoftChannel > 7 || DrawChanOn[SoftChannel] == 0) {
        ForgetMeasurement();
        ShowNoMeasurement("Выбранный канал не входит в блок");
        return 0;
    }
    ExtractColumn(ColumnOf(SoftChannel));
    MeasureChannel(DataDouble, DataNPoints, SoftChannel, DrawGain[SoftChannel], DataRateHz(),
                   kMeasureWhole);
    ShowMeasurements();
    return 0;
}
