// The spectrum view's computation without the drawing (window, FFT, amplitudes,
// reference, SNR estimate and decibels, on the program's own work buffers) beside a bare
// real-input FFTW transform of the same record, planned with FFTW_ESTIMATE, in paired
// rounds. The view cuts a record at 100,000 samples: a longer one goes through the same
// steps (the library's real-input FFT path) on buffers of its own size. Prints min /
// median / max of each and of ours / reference.
// Usage: spektr_pipeline_bench [ROUNDS, default 7, at least 5 but for --csv] [--csv]
//                              [--length N]
//   --csv: one line "round,N,ours_us,r2c_us" per round and length, for run_spektr_compare;
//   --length: only this record length (default: 1,000, 100,000 and 1,000,000).
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/snr.h"
#include "analysis/spectrum_bins.h"
#include "analysis/spektr.h"
#include "analysis/window.h"
#include "app/startup_buffers.h"
#include "bench/paired_rounds.h"
#include "platform/analysis/analysis.h"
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

// CalcSpektr's steps for a record longer than the view takes, on buffers of its size;
// the window is made once, as the view keeps it between redraws.
struct LongSpectrum {
    int n;
    std::vector<double> window, re, im, bins;
    explicit LongSpectrum(int length)
        : n(length), window(length), re(length), im(length), bins(length / 2) {
        FillBpfWindow(window.data(), n, 5);
    }
    void Run(const double *samples) {
        const int k = n / 2;
        WindowRecord(samples, window.data(), n, re.data());
        RealFFT(re.data(), im.data(), n);
        BinAmplitudes(re.data(), im.data(), k, n / 2.0, bins.data());
        FingSNR(bins.data(), k);
        const double m = k > 0 && bins[SnrPeakBin] > 0.0 ? bins[SnrPeakBin] : 0.0;
        BinsToDecibels(bins.data(), k, m, kSpectrumFloorDb);
    }
};

}  // namespace

int main(int argc, char **argv) {
    int rounds = 7;
    bool csv = false;
    std::vector<int> lengths = {1000, 100000, 1000000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0)
            csv = true;
        else if (std::strcmp(argv[i], "--length") == 0 && i + 1 < argc)
            lengths = {std::atoi(argv[++i])};
        else
            rounds = std::atoi(argv[i]);
    }
    // run_spektr_compare pairs single rounds with numpy's, one process each.
    if (rounds < (csv ? 1 : 5) || lengths[0] < 2 || lengths[0] > kMaxFftLength ||
        !AllocateBuffers()) {
        std::fprintf(stderr, "usage: spektr_pipeline_bench [ROUNDS >= 5] [--csv] [--length N]\n");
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
        std::unique_ptr<LongSpectrum> longer;
        if (n > kSpectrumCapacity) longer = std::make_unique<LongSpectrum>(n);
        auto ours = [&] {
            if (longer)
                longer->Run(record.data());
            else
                CalcSpektr(record.data(), n);
        };
        // Plans, window and pages are made before timing.
        ours();
        bare.Run();
        const int calls = std::max(20, 4000000 / n);
        bench::Pairs pairs;
        for (int round = 0; round < rounds; ++round) {
            const double o = bench::SecondsPerCall(calls, ours);
            const double reference = bench::SecondsPerCall(calls, [&] { bare.Run(); });
            pairs.Add(o, reference);
            if (csv) std::printf("%d,%d,%.3f,%.3f\n", round, n, o * 1e6, reference * 1e6);
        }
        if (!csv) {
            char name[32];
            std::snprintf(name, sizeof name, "N = %d", n);
            bench::Print(name, "bare r2c", pairs, 1e6, "us");
        }
    }
    return 0;
}
