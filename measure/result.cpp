/*
 * Turns a Reason into its script name and its user text, and builds the figures that carry either
 * a value or a reason. Both name functions share one table lookup, and Valued passes a number that
 * is not finite on to Missing, which pairs the reason with 0.0.
 */
#include "measure/result.h"

#include <cmath>

namespace qarn::measure {

namespace {

struct ReasonNames {
    Reason reason;
    const char *code;
    const char *text;
};

constexpr ReasonNames kNames[] = {
    {Reason::kNone, "ok", ""},
    {Reason::kNotMeasured, "not_measured", "Не измерялось"},
    {Reason::kBadArgument, "bad_argument", "Неверные параметры измерения"},
    {Reason::kNotFinite, "not_finite", "В записи есть нечисловые или недопустимо большие значения"},
    {Reason::kTooShort, "too_short", "Запись слишком короткая для этого измерения"},
    {Reason::kDcOnly, "dc_only", "В сигнале нет переменной составляющей"},
    {Reason::kNoTone, "no_tone", "В спектре нет тона, заметно превышающего шум"},
    {Reason::kToneNearDc, "tone_near_dc", "Частота тона слишком низкая для такой длины записи"},
    {Reason::kToneNearNyquist, "tone_near_nyquist",
     "Частота тона слишком близка к половине частоты дискретизации"},
    {Reason::kClipped, "clipped", "Сигнал выходит за пределы диапазона АЦП"},
    {Reason::kBelowResolution, "below_resolution", "Шум и искажения ниже точности вычисления"},
    {Reason::kHarmonicHidden, "harmonic_hidden",
     "Гармоника совпадает с тоном или с постоянной составляющей"},
    {Reason::kFitDiverged, "fit_diverged", "Аппроксимация синусоидой не сошлась"},
    {Reason::kFewCodes, "few_codes", "Сигнал занимает слишком мало кодов"},
    {Reason::kFewPhases, "few_phases",
     "Частота сигнала — простая доля частоты дискретизации: синусоида проходит мало фаз, "
     "возьмите простое число периодов"},
};

const ReasonNames &NamesOf(Reason reason) {
    for (const ReasonNames &n : kNames)
        if (n.reason == reason) return n;
    // A reason without a row reads as "not_measured". This relies on kNotMeasured staying the
    // second row; the order of the others does not matter, since the lookup compares the reason
    // itself.
    return kNames[1];
}

}  // namespace

const char *ReasonCode(Reason reason) {
    return NamesOf(reason).code;
}

const char *ReasonText(Reason reason) {
    return NamesOf(reason).text;
}

Figure Valued(double value) {
    // Catches, for example, the logarithm of a zero power, which is minus infinity.
    if (!std::isfinite(value)) return Missing(Reason::kBelowResolution);
    return Figure{value, Reason::kNone};
}

// The reason should be anything but kNone, which would make the 0.0 count as a valid value.
Figure Missing(Reason reason) {
    return Figure{0.0, reason};
}

}  // namespace qarn::measure
