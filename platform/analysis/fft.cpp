// FFT over FFTW's split-array interface.
//
// A split plan may run only on arrays whose imaginary part lies as far from the real
// part, with the same alignment, as when it was planned. So a plan is made for each
// length, separation and alignment a caller uses, on the caller's own arrays, and kept:
// a caller that keeps its arrays (the spectrum view has fixed work buffers) plans once
// and then transforms in place with no copy.
#include <fftw3.h>

#include <algorithm>
#include <cstddef>
#include <list>
#include <mutex>

#include "platform/analysis/analysis.h"

namespace {

constexpr std::size_t kMaxCachedPlans = 32;

struct PlanKey {
    int n;
    std::ptrdiff_t separation;  // im - re, in doubles
    int alignment;              // of re, as FFTW sees it
    bool operator==(const PlanKey &) const = default;
};

struct CachedPlan {
    PlanKey key;
    fftw_plan plan;
};

// FFTW's planner is not thread-safe and a plan may be evicted at any time, so planning,
// eviction and execution happen under this one lock. What is cached is given back at
// exit, so leak checkers see a clean process.
struct PlanCache {
    std::list<CachedPlan> plans;  // most recently used first
    ~PlanCache() {
        for (const CachedPlan &p : plans) fftw_destroy_plan(p.plan);
    }
};

std::mutex planLock;
PlanCache cache;

// Caller holds planLock. FFTW_ESTIMATE plans without touching the arrays.
fftw_plan PlanFor(double *re, double *im, int n) {
    const PlanKey key{n, im - re, fftw_alignment_of(re)};
    for (auto it = cache.plans.begin(); it != cache.plans.end(); ++it) {
        if (it->key == key) {
            cache.plans.splice(cache.plans.begin(), cache.plans, it);
            return it->plan;
        }
    }
    fftw_iodim dim{n, 1, 1};
    fftw_plan plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_ESTIMATE);
    if (plan == nullptr) return nullptr;
    cache.plans.push_front(CachedPlan{key, plan});
    while (cache.plans.size() > kMaxCachedPlans) {
        fftw_destroy_plan(cache.plans.back().plan);
        cache.plans.pop_back();
    }
    return plan;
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
    fftw_plan plan = PlanFor(re, im, n);
    if (plan == nullptr) {
        Zero(re, n);
        Zero(im, n);
        return ANALYSIS_BAD_ARGUMENT;
    }
    // The split interface computes the forward transform when given (real, imaginary).
    fftw_execute_split_dft(plan, re, im, re, im);
    return ANALYSIS_OK;
}
