// One redraw as the program does it after a run or a load: DrawGraphScreen, DrawCtrl and
// the graph's replot, on the main panel of the real panel file (offscreen), for the
// largest blocks of each view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "app/callback_table.h"
#include "app/shared_state.h"
#include "app/startup_buffers.h"
#include "display/draw.h"
#include "display/main_panel_controls.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"

namespace {

bool Prepare() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui_testing::EnableTesting(true);
    RegisterProgramCallbacks();
    if (!AllocateBuffers()) return false;
    ManualPanelHandle = LoadPanel(0, QARN_PANEL_FILE, MAIN_PANEL);
    if (ManualPanelHandle <= 0) return false;
    DisplayPanel(ManualPanelHandle);
    return true;
}

// A block of `channels` channels of `points` frames: a tone with harmonics and a little
// noise per channel, as a module would give.
void PutBlock(int channels, int points) {
    for (int j = 0; j < 8; ++j) {
        DrawChanOn[j] = j < channels ? 1 : 0;
        DrawGain[j] = 0;
    }
    unsigned noise = 12345;
    for (int i = 0; i < points; ++i) {
        for (int k = 0; k < channels; ++k) {
            noise = noise * 1103515245u + 12345u;
            const double t = i * (0.01 + 0.003 * k);
            const double v = 1200 * std::sin(t) + 100 * std::sin(3 * t) + ((noise >> 16) % 9) - 4.0;
            Data[i * channels + k] = static_cast<std::int16_t>(std::lround(v));
        }
    }
    DataOn = 1;
    DataNch = channels;
    DataNPoints = points;
}

void Redraw(benchmark::State &state, int view, int allChannels, int channels, int points) {
    static const bool ready = Prepare();
    if (!ready) {
        state.SkipWithError("the panel did not load");
        return;
    }
    PutBlock(channels, points);
    GraphType = view;
    AllChanDraw = allChannels;
    SoftChannel = 0;
    for (int g = 0; g < 3; ++g) AutoScaleX[g] = AutoScaleY[g] = 1;
    for (auto _ : state) {
        DrawGraphScreen();
        DrawCtrl();
        ui_testing::ReplotNow(ManualPanelHandle, MAIN_GRAPH);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(channels) * points);
}

void BM_Waveform200k(benchmark::State &state) { Redraw(state, 0, 0, 1, 200000); }
void BM_AllChannels8x125k(benchmark::State &state) { Redraw(state, 0, 1, 8, 125000); }
void BM_Spectrum100k(benchmark::State &state) { Redraw(state, 1, 0, 1, 100000); }
void BM_Histogram200k(benchmark::State &state) { Redraw(state, 2, 0, 1, 200000); }

}  // namespace

BENCHMARK(BM_Waveform200k)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AllChannels8x125k)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Spectrum100k)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Histogram200k)->Unit(benchmark::kMillisecond)->MinTime(1.0);
