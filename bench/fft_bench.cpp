// FFT of the record lengths the program meets: the default record, the largest the
// spectrum accepts, and the largest the platform accepts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/analysis/analysis.h"

namespace {

// Only the transform is timed: every pass starts again from the same record, since
// repeated transforms would grow without bound.
void BM_FFT(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> signal(n);
    for (int i = 0; i < n; ++i) signal[i] = 1000.0 * std::sin(0.1 * i) + (i % 7);
    std::vector<double> re(n), im(n);
    FFT(re.data(), im.data(), n);  // the plan is made once, before timing
    for (auto _ : state) {
        std::copy(signal.begin(), signal.end(), re.begin());
        std::fill(im.begin(), im.end(), 0.0);
        const auto start = std::chrono::steady_clock::now();
        FFT(re.data(), im.data(), n);
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(re.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_FFT)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
