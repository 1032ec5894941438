#include "measure/sine_fit.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "measure/record_check.h"

namespace qarn::measure {

namespace {

constexpr double kPi = std::numbers::pi;
// A step that moves the phase at the record's ends by less than this has converged;
// below about 1e-12 rad the steps are rounding.
constexpr double kSettledPhase = 1e-9;
constexpr double kAcceptablePhase = 1e-6;

constexpr int kParams = 4;  // cos, sin, 1, and the frequency step
using Matrix = double[kParams][kParams];

// Solves G y = r for the leading m unknowns, G symmetric positive definite. Columns
// are scaled to unit diagonal first: the frequency column is n / 2 times the others.
bool Solve(int m, const Matrix g, const double *r, double *y) {
    double a[kParams][kParams + 1];
    double d[kParams];
    for (int i = 0; i < m; ++i) {
        if (!(g[i][i] > 0.0)) return false;
        d[i] = 1.0 / std::sqrt(g[i][i]);
    }
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) a[i][j] = g[i][j] * d[i] * d[j];
        a[i][m] = r[i] * d[i];
    }
    for (int col = 0; col < m; ++col) {
        int pivot = col;
        for (int i = col + 1; i < m; ++i)
            if (std::fabs(a[i][col]) > std::fabs(a[pivot][col])) pivot = i;
        if (!(std::fabs(a[pivot][col]) > 1e-14)) return false;
        if (pivot != col)
            for (int j = 0; j <= m; ++j) std::swap(a[col][j], a[pivot][j]);
        for (int i = col + 1; i < m; ++i) {
            const double factor = a[i][col] / a[col][col];
            for (int j = col; j <= m; ++j) a[i][j] -= factor * a[col][j];
        }
    }
    for (int i = m - 1; i >= 0; --i) {
        double sum = a[i][m];
        for (int j = i + 1; j < m; ++j) sum -= a[i][j] * y[j];
        y[i] = sum / a[i][i];
    }
    for (int i = 0; i < m; ++i) y[i] *= d[i];
    return true;
}

// cos and sin of w t for t = i - centre, by rotation, fresh from the library every few
// samples so that rounding cannot build up.
struct Oscillator {
    double w, centre, cosStep, sinStep;
    double c = 1.0, s = 0.0;
};

constexpr int kFresh = 32;

Oscillator StartOscillator(double w, double centre) {
    return Oscillator{w, centre, std::cos(w), std::sin(w)};
}

// cos and sin at sample i; called for i = 0, 1, 2 ... in turn.
void Advance(Oscillator &o, int i, double &c, double &s) {
    if (i % kFresh == 0) {
        o.c = std::cos(o.w * (i - o.centre));
        o.s = std::sin(o.w * (i - o.centre));
    }
    c = o.c;
    s = o.s;
    const double next = o.c * o.cosStep - o.s * o.sinStep;
    o.s = o.s * o.cosStep + o.c * o.sinStep;
    o.c = next;
}

struct Model {
    double a = 0.0, b = 0.0, c = 0.0;  // x = a cos(w t) + b sin(w t) + c, t = i - centre
    double w = 0.0;                    // radians per sample
};

// One least-squares pass. With the frequency column it is one Gauss-Newton step on the
// linearised model and returns the frequency step; without it, the three-parameter fit
// at the model's frequency. g is left holding the normal matrix.
bool Step(const double *x, int n, Model &model, bool withFrequency, Matrix g, double &dw) {
    const int m = withFrequency ? 4 : 3;
    const double centre = (n - 1) / 2.0;
    double sums[kParams][kParams] = {};
    double r[kParams] = {};
    Oscillator osc = StartOscillator(model.w, centre);
    for (int i = 0; i < n; ++i) {
        double c, s;
        Advance(osc, i, c, s);
        const double u[kParams] = {c, s, 1.0, (i - centre) * (model.b * c - model.a * s)};
        for (int p = 0; p < m; ++p) {
            r[p] += u[p] * x[i];
            for (int q = p; q < m; ++q) sums[p][q] += u[p] * u[q];
        }
    }
    for (int p = 0; p < m; ++p)
        for (int q = 0; q < m; ++q) g[p][q] = p <= q ? sums[p][q] : sums[q][p];
    double y[kParams] = {};
    if (!Solve(m, g, r, y)) return false;
    model.a = y[0];
    model.b = y[1];
    model.c = y[2];
    dw = withFrequency ? y[3] : 0.0;
    return true;
}

double ResidualSquares(const double *x, int n, const Model &model) {
    Oscillator osc = StartOscillator(model.w, (n - 1) / 2.0);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        double c, s;
        Advance(osc, i, c, s);
        const double e = x[i] - (model.a * c + model.b * s + model.c);
        sum += e * e;
    }
    return sum;
}

void SetAll(SineFit &fit, Figure value) {
    for (Figure *f : {&fit.frequencyHz, &fit.frequencyUncertaintyHz, &fit.amplitude,
                      &fit.amplitudeVolts, &fit.phaseRad, &fit.offset, &fit.offsetVolts,
                      &fit.residualRms, &fit.residualRmsVolts, &fit.sinadDb, &fit.enob})
        *f = value;
}

SineFit Failed(Reason reason) {
    SineFit fit;
    fit.status = reason;
    SetAll(fit, Missing(reason));
    return fit;
}

}  // namespace

SineFit FitSine(const double *x, int n, double rateHz, const Scale &scale,
                double initialFrequencyHz) {
    const RecordFacts facts = ExamineRecord(x, n, scale);
    if (facts.reason != Reason::kNone) return Failed(facts.reason);
    if (!(std::isfinite(rateHz) && rateHz > 0.0 && initialFrequencyHz > 0.0 &&
          initialFrequencyHz < rateHz / 2.0))
        return Failed(Reason::kBadArgument);
    if (n < kMinFitSamples) return Failed(Reason::kTooShort);

    Model model;
    model.w = 2.0 * kPi * initialFrequencyHz / rateHz;
    Matrix g;
    double dw = 0.0;
    if (!Step(x, n, model, false, g, dw)) return Failed(Reason::kFitDiverged);
    SineFit fit;
    double phaseStep = 0.0;
    for (fit.iterations = 1; fit.iterations <= kMaxFitIterations; ++fit.iterations) {
        if (!Step(x, n, model, true, g, dw)) return Failed(Reason::kFitDiverged);
        model.w += dw;
        if (!(model.w > 0.0 && model.w < kPi)) return Failed(Reason::kFitDiverged);
        phaseStep = std::fabs(dw) * n / 2.0;
        if (phaseStep < kSettledPhase) break;
    }
    if (fit.iterations > kMaxFitIterations) {
        fit.iterations = kMaxFitIterations;
        if (!(phaseStep < kAcceptablePhase)) return Failed(Reason::kFitDiverged);
    }

    // The frequency's variance: the residual's variance times that entry of the inverse
    // normal matrix, the latter from the last step's matrix.
    const double squares = ResidualSquares(x, n, model);
    double inverse[kParams] = {};
    const double unit[kParams] = {0.0, 0.0, 0.0, 1.0};
    const bool haveInverse = Solve(4, g, unit, inverse);

    const double toHz = rateHz / (2.0 * kPi);
    const double amplitude = std::hypot(model.a, model.b);
    const double rms = std::sqrt(squares / n);
    const double theta = std::atan2(model.b, model.a);
    double phase = std::remainder(-model.w * ((n - 1) / 2.0) - theta, 2.0 * kPi);
    if (phase <= -kPi) phase += 2.0 * kPi;

    fit.status = facts.clipped ? Reason::kClipped : Reason::kNone;
    fit.frequencyHz = Valued(model.w * toHz);
    fit.frequencyUncertaintyHz =
        haveInverse && n > kParams ? Valued(std::sqrt(squares / (n - kParams) * inverse[3]) * toHz)
                                   : Missing(Reason::kBelowResolution);
    fit.phaseRad = Valued(phase);
    if (facts.clipped) {
        const Figure frequency = fit.frequencyHz, uncertainty = fit.frequencyUncertaintyHz;
        SetAll(fit, Missing(Reason::kClipped));
        fit.frequencyHz = frequency;
        fit.frequencyUncertaintyHz = uncertainty;
        fit.phaseRad = Valued(phase);
        return fit;
    }
    const double vpu = VoltsPerUnit(scale);
    fit.amplitude = Valued(amplitude);
    fit.amplitudeVolts = Valued(amplitude * vpu);
    fit.offset = Valued(model.c);
    fit.offsetVolts = Valued(model.c * vpu);
    fit.residualRms = Valued(rms);
    fit.residualRmsVolts = Valued(rms * vpu);
    if (!(rms * rms >= kResolvedShare * amplitude * amplitude / 2.0)) {
        fit.sinadDb = fit.enob = Missing(Reason::kBelowResolution);
        return fit;
    }
    fit.sinadDb = Valued(20.0 * std::log10(amplitude / std::sqrt(2.0) / rms));
    fit.enob = Valued(std::log2(2.0 * FullScale(scale) / (rms * std::sqrt(12.0))));
    return fit;
}

}  // namespace qarn::measure
