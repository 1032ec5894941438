// Period search over a long record: a sine of period about 40 (some 50,000 crossings, each
// interpolated) with a little noise.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/period.h"

namespace {

constexpr int kSamples = 1000000;

void BM_CalcOneTurn(benchmark::State &state) {
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> noise(-3, 3);
    std::vector<int> record(kSamples);
    for (int i = 0; i < kSamples; ++i)
        record[i] = static_cast<int>(std::lround(1000.0 * std::sin(0.157 * i + 0.3))) + noise(gen);
    for (auto _ : state) {
        double mean = 0.0, second = 0.0;
        benchmark::DoNotOptimize(calc_one_turn(record.data(), kSamples, &mean, &second));
        benchmark::DoNotOptimize(mean);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

}  // namespace

BENCHMARK(BM_CalcOneTurn)->Unit(benchmark::kMillisecond);
