// The measurement set of one channel over 100,000 samples: each part alone and the whole,
// as Google benchmarks; and, with --paired, in rounds driven from standard input so that
// run_measure_compare can interleave them with the same rounds in numpy.
//   measure_bench [benchmark options]
//   measure_bench --write-record FILE   the record, as little-endian doubles
//   measure_bench --paired FILE         per input line, one round: microseconds per call
//                                       of "whole spectrum fit density"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "measure/measure.h"
#include "tests/measure/signals.h"

namespace {

using namespace qarn::measure;

constexpr int kSamples = 100000;
constexpr double kRate = 100000.0;

// A -0.5 dBFS tone between bins with a third harmonic and half an LSB of noise: every
// part of the set has work to do, the code-density test included.
std::vector<double> BenchRecord() {
    measuretest::SineRecord s;
    s.n = kSamples;
    s.rateHz = kRate;
    s.frequencyHz = 4123.10563;
    s.amplitude = measuretest::AmplitudeAt(-0.5);
    s.phase = 0.3;
    s.components = {{3, -75.0, 0.2}};
    s.noiseRms = 0.5;
    return measuretest::MakeSine(s);
}

struct Stages {
    const std::vector<double> &x;
    double toneHz;  // the spectrum's, to start the fit from as the whole set does
};

void Whole(const Stages &s) {
    benchmark::DoNotOptimize(MeasureRecord(s.x.data(), kSamples, kRate, {}));
}
void Spectrum(const Stages &s) {
    benchmark::DoNotOptimize(MeasureSpectrum(s.x.data(), kSamples, kRate, {}));
}
void Fit(const Stages &s) {
    benchmark::DoNotOptimize(FitSine(s.x.data(), kSamples, kRate, {}, s.toneHz));
}
void Density(const Stages &s) {
    benchmark::DoNotOptimize(MeasureCodeDensity(s.x.data(), kSamples, {}, s.toneHz / kRate));
}

using Stage = void (*)(const Stages &);
const Stage kStages[] = {Whole, Spectrum, Fit, Density};

Stages Prepare(const std::vector<double> &x) {
    return Stages{x, MeasureSpectrum(x.data(), kSamples, kRate, {}).frequencyHz.value};
}

void Run(benchmark::State &state, Stage stage) {
    static const std::vector<double> x = BenchRecord();
    const Stages s = Prepare(x);
    for (auto _ : state) stage(s);
}

BENCHMARK_CAPTURE(Run, whole, Whole)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Run, spectrum, Spectrum)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Run, fit, Fit)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Run, density, Density)->Unit(benchmark::kMicrosecond);

// One round: each stage a few calls in a row, the mean per call.
void Paired(const std::vector<double> &x) {
    constexpr int kCalls = 5;
    const Stages s = Prepare(x);
    for (Stage stage : kStages) stage(s);  // plans and pages in before the first round
    std::string line;
    while (std::getline(std::cin, line)) {
        for (Stage stage : kStages) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kCalls; ++i) stage(s);
            const std::chrono::duration<double, std::micro> took =
                std::chrono::steady_clock::now() - start;
            std::printf("%.1f ", took.count() / kCalls);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-record") == 0) {
        const std::vector<double> x = BenchRecord();
        std::ofstream(argv[2], std::ios::binary)
            .write(reinterpret_cast<const char *>(x.data()),
                   static_cast<std::streamsize>(x.size() * sizeof(double)));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--paired") == 0) {
        std::vector<double> x(kSamples);
        std::ifstream in(argv[2], std::ios::binary);
        if (!in.read(reinterpret_cast<char *>(x.data()),
                     static_cast<std::streamsize>(x.size() * sizeof(double)))) {
            std::fprintf(stderr, "cannot read %d doubles from %s\n", kSamples, argv[2]);
            return 1;
        }
        Paired(x);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
