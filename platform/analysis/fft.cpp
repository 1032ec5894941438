// FFT over FFTW's split-array interface.
//
// A split plan may only run on arrays whose imaginary part lies as far from the real
// part as it did when planned, which no caller's pair can promise. So every transform
// goes through one scratch block of our own (real part, then imaginary part), on which
// each length is planned once; the copies in and out cost far less than the transform.
#include <fftw3.h>

#include <algorithm>
#include <cstddef>
#include <list>
#include <mutex>

#include "platform/analysis/analysis.h"

namespace {

constexpr std::size_t kMaxCachedLengths = 32;

struct CachedPlan {
    int n;
    fftw_plan plan;
};

// FFTW's planner is not thread-safe, a plan may be evicted at any time and the scratch
// block is shared, so planning, eviction and execution all happen under this one lock.
// What is cached is given back at exit, so leak checkers see a clean process.
struct PlanCache {
    std::list<CachedPlan> plans;  // most recently used first
    double *scratch = nullptr;    // 2 * scratchLength doubles
    int scratchLength = 0;
    ~PlanCache() {
        for (const CachedPlan &p : plans) fftw_destroy_plan(p.plan);
        fftw_free(scratch);
    }
};

std::mutex planLock;
PlanCache cache;

// Caller holds planLock. The block only grows; plans made on an older block still
// apply, as the separation of the two parts is always n.
bool ReserveScratch(int n) {
    if (n <= cache.scratchLength) return true;
    double *bigger = fftw_alloc_real(2 * static_cast<std::size_t>(n));
    if (bigger == nullptr) return false;
    fftw_free(cache.scratch);
    cache.scratch = bigger;
    cache.scratchLength = n;
    return true;
}

// Caller holds planLock. FFTW_ESTIMATE plans without touching the arrays, and
// FFTW_UNALIGNED keeps the plan valid on a block of any alignment.
fftw_plan PlanFor(int n) {
    for (auto it = cache.plans.begin(); it != cache.plans.end(); ++it) {
        if (it->n == n) {
            cache.plans.splice(cache.plans.begin(), cache.plans, it);
            return it->plan;
        }
    }
    fftw_iodim dim{n, 1, 1};
    double *re = cache.scratch;
    double *im = cache.scratch + n;
    fftw_plan plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im,
                                              FFTW_ESTIMATE | FFTW_UNALIGNED);
    if (plan == nullptr) return nullptr;
    cache.plans.push_front(CachedPlan{n, plan});
    while (cache.plans.size() > kMaxCachedLengths) {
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
    if (re == nullptr || im == nullptr) {
        Zero(re, n);
        Zero(im, n);
        return ANALYSIS_BAD_ARGUMENT;
    }
    std::lock_guard<std::mutex> hold(planLock);
    fftw_plan plan = ReserveScratch(n) ? PlanFor(n) : nullptr;
    if (plan == nullptr) {
        Zero(re, n);
        Zero(im, n);
        return ANALYSIS_BAD_ARGUMENT;
    }
    double *sre = cache.scratch;
    double *sim = cache.scratch + n;
    std::copy(re, re + n, sre);
    std::copy(im, im + n, sim);
    // The split interface computes the forward transform when given (real, imaginary).
    fftw_execute_split_dft(plan, sre, sim, sre, sim);
    std::copy(sre, sre + n, re);
    std::copy(sim, sim + n, im);
    return ANALYSIS_OK;
}
