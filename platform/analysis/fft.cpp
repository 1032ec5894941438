// FFT over FFTW.
//
// A record whose imaginary part is all zero (every spectrum of a measured signal) takes
// a real-input transform, several times faster than the complex one; its upper half is
// then filled from the lower by conjugate symmetry, so the caller sees the same complex
// transform either way.
//
// A plan may run only on arrays aligned as when it was planned (and, for the split
// complex plan, with the imaginary part as far from the real part). So plans are made
// on the caller's own arrays for each length, separation and alignment used, and kept:
// a caller that keeps its arrays (the spectrum view has fixed work buffers) plans once
// and then transforms with no copy in.
#include <fftw3.h>

#include <algorithm>
#include <cstddef>
#include <list>
#include <mutex>

#include "platform/analysis/analysis.h"

namespace {

constexpr std::size_t kMaxCachedPlans = 32;

enum class Kind { Complex, Real };

struct PlanKey {
    Kind kind;
    int n;
    std::ptrdiff_t separation;  // im - re, in doubles; 0 for a real plan
    int alignment;              // of re, as FFTW sees it
    bool operator==(const PlanKey &) const = default;
};

struct CachedPlan {
    PlanKey key;
    fftw_plan plan;
};

// FFTW's planner is not thread-safe and a plan may be evicted at any time, so planning,
// eviction and execution happen under this one lock; the real transforms' output buffer
// is shared under it too. What is cached is given back at exit, so leak checkers see a
// clean process.
struct PlanCache {
    std::list<CachedPlan> plans;  // most recently used first
    fftw_complex *halfSpectrum = nullptr;
    int halfCapacity = 0;
    ~PlanCache() {
        for (const CachedPlan &p : plans) fftw_destroy_plan(p.plan);
        fftw_free(halfSpectrum);
    }
};

std::mutex planLock;
PlanCache cache;

// Caller holds planLock. FFTW_ESTIMATE plans without touching the arrays.
template <typename Make>
fftw_plan Cached(const PlanKey &key, Make &&make) {
    for (auto it = cache.plans.begin(); it != cache.plans.end(); ++it) {
        if (it->key == key) {
            cache.plans.splice(cache.plans.begin(), cache.plans, it);
            return it->plan;
        }
    }
    fftw_plan plan = make();
    if (plan == nullptr) return nullptr;
    cache.plans.push_front(CachedPlan{key, plan});
    while (cache.plans.size() > kMaxCachedPlans) {
        fftw_destroy_plan(cache.plans.back().plan);
        cache.plans.pop_back();
    }
    return plan;
}

// The output of a real transform of length n: n / 2 + 1 bins. FFTW allocates with its
// own alignment, so a plan made on an earlier, smaller buffer still runs on this one.
fftw_complex *HalfSpectrum(int n) {
    const int bins = n / 2 + 1;
    if (bins > cache.halfCapacity) {
        fftw_free(cache.halfSpectrum);
        cache.halfSpectrum = fftw_alloc_complex(static_cast<std::size_t>(bins));
        cache.halfCapacity = cache.halfSpectrum != nullptr ? bins : 0;
    }
    return cache.halfSpectrum;
}

bool AllZero(const double *a, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != 0.0) return false;
    return true;
}

// Caller holds planLock. Bins 0..n/2 of the transform of the real record in re, into
// re and im; false if no plan could be made (nothing has been touched then).
bool HalfRealTransform(double *re, double *im, int n) {
    fftw_complex *half = HalfSpectrum(n);
    if (half == nullptr) return false;
    const PlanKey key{Kind::Real, n, 0, fftw_alignment_of(re)};
    fftw_plan plan = Cached(key, [&] { return fftw_plan_dft_r2c_1d(n, re, half, FFTW_ESTIMATE); });
    if (plan == nullptr) return false;
    fftw_execute_dft_r2c(plan, re, half);
    const int bins = n / 2 + 1;
    for (int k = 0; k < bins; ++k) {
        re[k] = half[k][0];
        im[k] = half[k][1];
    }
    return true;
}

// X[n - k] = conj(X[k]) for a real record.
void FillConjugateHalf(double *re, double *im, int n) {
    for (int k = 1; k <= (n - 1) / 2; ++k) {
        re[n - k] = re[k];
        im[n - k] = -im[k];
    }
}

void Zero(double *a, int n) {
    if (a != nullptr) std::fill(a, a + n, 0.0);
}

}  // namespace

int FFT(double *re, double *im, int n) {
    if (n < 1 || n > kMaxFftLength) return ANALYSIS_BAD_COUNT;
    if (re == nullptr || im == nullptr || re == im) {
        Zero(re, n);
        Zero(im, n);
        return ANALYSIS_BAD_ARGUMENT;
    }
    std::lock_guard<std::mutex> hold(planLock);
    if (AllZero(im, n) && HalfRealTransform(re, im, n)) {
        FillConjugateHalf(re, im, n);
        return ANALYSIS_OK;
    }

    const PlanKey key{Kind::Complex, n, im - re, fftw_alignment_of(re)};
    fftw_plan plan = Cached(key, [&] {
        fftw_iodim dim{n, 1, 1};
        return fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_ESTIMATE);
    });
    if (plan == nullptr) {
        Zero(re, n);
        Zero(im, n);
        return ANALYSIS_BAD_ARGUMENT;
    }
    // The split interface computes the forward transform when given (real, imaginary).
    fftw_execute_split_dft(plan, re, im, re, im);
    return ANALYSIS_OK;
}

int RealFFT(double *re, double *im, int n) {
    if (n < 1 || n > kMaxFftLength) return ANALYSIS_BAD_COUNT;
    if (re == nullptr || im == nullptr || re == im) {
        Zero(re, n);
        Zero(im, n);
        return ANALYSIS_BAD_ARGUMENT;
    }
    std::lock_guard<std::mutex> hold(planLock);
    if (HalfRealTransform(re, im, n)) return ANALYSIS_OK;
    Zero(re, n);
    Zero(im, n);
    return ANALYSIS_BAD_ARGUMENT;
}
