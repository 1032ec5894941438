// The spectrum view's computation without the drawing: window, FFT, amplitudes,
// reference, SNR estimate and decibels, on the program's own work buffers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/spektr.h"
#include "app/shared_state.h"
#include "app/startup_buffers.h"

namespace {

// A tone with a little pattern on it, rounded to codes; spektr_pipeline_numpy.py
// transforms the same record.
double BenchSample(int i) {
    return std::floor(1000.0 * std::sin(0.05 * i) + 0.5) + (i % 7);
}

void BM_SpectrumPipeline(benchmark::State &state) {
    static const bool allocated = AllocateBuffers();
    if (!allocated) {
        state.SkipWithError("no memory for the work buffers");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::vector<double> record(n);
    for (int i = 0; i < n; ++i) record[i] = BenchSample(i);
    CalcSpektr(record.data(), n);  // the FFT plan is made once, before timing
    for (auto _ : state) {
        CalcSpektr(record.data(), n);
        benchmark::DoNotOptimize(Conv_Spectrum[0]);
        benchmark::DoNotOptimize(SNR_parm);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_SpectrumPipeline)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
