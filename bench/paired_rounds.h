// Figures of paired rounds: each round times ours and its reference back to back, so a
// busy machine disturbs both alike; ratios are taken round by round.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

struct Spread {
    double min = 0.0;
    double median = 0.0;
    double max = 0.0;
};

inline Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Mean seconds per call of f over a batch of `calls` calls.
template <typename F>
double SecondsPerCall(int calls, F &&f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

struct Pairs {
    std::vector<double> ours, reference;
    void Add(double o, double r) {
        ours.push_back(o);
        reference.push_back(r);
    }
    std::vector<double> Ratios() const {
        std::vector<double> q;
        for (std::size_t i = 0; i < ours.size(); ++i) q.push_back(ours[i] / reference[i]);
        return q;
    }
};

// "name: ours a / b / c unit, reference a / b / c unit, ours / reference a / b / c"
// (min / median / max over the rounds), times scaled by `unit`.
inline void Print(const char *name, const char *referenceName, const Pairs &p, double unit,
                  const char *unitName) {
    const Spread o = SpreadOf(p.ours), r = SpreadOf(p.reference), q = SpreadOf(p.Ratios());
    std::printf(
        "%-26s ours %9.3f %9.3f %9.3f %s | %-22s %9.3f %9.3f %9.3f %s | ratio %6.2f %6.2f %6.2f\n",
        name, o.min * unit, o.median * unit, o.max * unit, unitName, referenceName, r.min * unit,
        r.median * unit, r.max * unit, unitName, q.min, q.median, q.max);
}

}  // namespace bench
