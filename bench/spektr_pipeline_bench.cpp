// The spectrum view's computation without the drawing (window, FFT, amplitudes,
// reference, SNR estimate and decibels, on the program's own work buffers) beside a bare
// real-input FFTW transform of the same record, planned with FFTW_ESTIMATE, in paired
// rounds. Prints min / median / max of each and of their ratio.
// Usage: spektr_pipeline_bench [ROUNDS, default 7] [--csv] [--length N]
//   --csv: one line "round,N,ours_us,r2c_us" per round and length, for run_spektr_compare;
//   --length: only this record length (default: 1,000 and 100,000).
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/spektr.h"
#include "app/startup_buffers.h"
#include "bench/paired_rounds.h"
#include "state/shared_state.h"

namespace {

// A tone with a little pattern on it, rounded to codes; spektr_pipeline_numpy.py
// transforms the same record.
double BenchSample(int i) {
    return std::floor(1000.0 * std::sin(0.05 * i) + 0.5) + (i % 7);
}

struct BareRealFft {
    int n;
    double *in;
    fftw_complex *out;
    fftw_plan plan;
    explicit BareRealFft(const std::vector<double> &record)
        : n(static_cast<int>(record.size())),
          in(fftw_alloc_real(record.size())),
          out(fftw_alloc_complex(record.size() / 2 + 1)),
          plan(fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE)) {
        std::copy(record.begin(), record.end(), in);
    }
    ~BareRealFft() {
        fftw_destroy_plan(plan);
        fftw_free(in);
        fftw_free(out);
    }
    // An out-of-place real transform leaves its input as it was.
    void Run() const { fftw_execute(plan); }
};

}  // namespace

int main(int argc, char **argv) {
    int rounds = 7;
    bool csv = false;
    std::vector<int> lengths = {1000, 100000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0)
            csv = true;
        else if (std::strcmp(argv[i], "--length") == 0 && i + 1 < argc)
            lengths = {std::atoi(argv[++i])};
        else
            rounds = std::atoi(argv[i]);
    }
    if (rounds < 1 || lengths[0] < 2 || lengths[0] > kSpectrumCapacity || !AllocateBuffers()) {
        std::fprintf(stderr, "usage: spektr_pipeline_bench [ROUNDS >= 1] [--csv] [--length N]\n");
        return 2;
    }
    if (!csv)
        std::printf(
            "spectrum pipeline (CalcSpektr) against a bare real-input FFTW transform, "
            "%d paired rounds; min / median / max\n",
            rounds);
    for (int n : lengths) {
        std::vector<double> record(n);
        for (int i = 0; i < n; ++i) record[i] = BenchSample(i);
        BareRealFft bare(record);
        // Plans, window and pages are made before timing.
        CalcSpektr(record.data(), n);
        bare.Run();
        const int calls = std::max(20, 4000000 / n);
        bench::Pairs pairs;
        for (int round = 0; round < rounds; ++round) {
            const double ours = bench::SecondsPerCall(calls, [&] { CalcSpektr(record.data(), n); });
            const double reference = bench::SecondsPerCall(calls, [&] { bare.Run(); });
            pairs.Add(ours, reference);
            if (csv) std::printf("%d,%d,%.3f,%.3f\n", round, n, ours * 1e6, reference * 1e6);
        }
        if (!csv) {
            char name[32];
            std::snprintf(name, sizeof name, "N = %d", n);
            bench::Print(name, "bare r2c", pairs, 1e6, "us");
        }
    }
    return 0;
}
