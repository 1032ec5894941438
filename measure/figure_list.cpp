/*
 * Turns a finished Measurement into table rows: a static array pairs each figure's name, label and
 * unit with function pointers that fetch its value, choose its decimals and, for the DNL and INL
 * extremes, give the code it lies at. Callers walk the list or look a row up by name, then call
 * those pointers with one Measurement and its Scale. Nothing is cached, and a spectrum row may
 * read the fit as well, so the Measurement has to be complete first. The group functions supply
 * headings and tell why a group has no figures.
 */
#include "measure/figure_list.h"

#include <cmath>

#include "measure/precision.h"

namespace qarn::measure {
namespace {

using M = const Measurement &;
using S = const Scale &;

constexpr int kDbDecimals = 2;
constexpr int kBitDecimals = 2;
constexpr int kLsbDecimals = 3;

// A value in the record's unit, in LSB.
Figure InLsb(Figure f, S s) {
    // The figure is a by-value copy, so the Measurement keeps the record's unit. An invalid figure
    // passes through undivided, with its reason intact.
    if (f.valid()) f.value /= Lsb(s);
    return f;
}

// The fixed-digit functions ignore both arguments; they take them only to fit the decimals pointer
// of FigureRow.
int Db(M, S) {
    return kDbDecimals;
}
int Bits(M, S) {
    return kBitDecimals;
}
int Lsbs(M, S) {
    return kLsbDecimals;
}
int Whole(M, S) {
    return 0;
}
// A tenth of an LSB: the last digit the converter itself can tell.
int Volts(M, S s) {
    // Lsb is in the record's unit, so VoltsPerUnit brings the step to volts first: an LSB of 0.005
    // V asks for a resolution of 0.0005 V.
    return FrequencyDecimals(Lsb(s) * VoltsPerUnit(s) / 10.0);
}
int BinWide(M m, S) {
    return FrequencyDecimals(m.spectrum.binWidthHz);
}
// The tone is known far better than a bin: as well as the fit knows it, when it does.
int ToneWide(M m, S) {
    // The spectrum's own tone row uses this too, so its digits depend on the fit having been
    // tried.
    const Figure &u = m.fit.frequencyUncertaintyHz;
    // Without a positive uncertainty the resolution falls back to a hundredth of a bin: bins 2 Hz
    // wide give 0.02 Hz.
    return u.valid() && u.value > 0.0 ? FrequencyDecimals(u.value)
                                      : FrequencyDecimals(m.spectrum.binWidthHz / 100.0);
}
// An uncertainty to two significant digits.
int Uncertainty(M m, S) {
    const Figure &u = m.fit.frequencyUncertaintyHz;
    // Dividing by ten reaches one digit past the leading one: 0.03 Hz is resolved to 0.003 Hz. A
    // missing or zero uncertainty has no leading digit, hence 0 decimals.
    return u.valid() && u.value > 0.0 ? FrequencyDecimals(u.value / 10.0) : 0;
}

template <int J>
Figure Harmonic(M m, S) {
    // J is the harmonic's number, not its index: 2 reads element 0 and 6 reads element 4. As a
    // template argument it gives each row a plain function pointer without captures.
    return m.spectrum.harmonics[J - kFirstHarmonic].levelDbc;
}

Figure MissingCount(M m, S) {
    const CodeDensity &d = m.codeDensity;
    // A failed test leaves the list empty, which would otherwise read as a valid count of zero
    // missing codes.
    if (d.status != Reason::kNone) return Missing(d.status);
    return Valued(static_cast<double>(d.missingCodes.size()));
}

// These codes mean something only while the matching value is valid: a failed test marks the value
// missing but leaves the code as it was, 0 or an extreme already found.
int DnlMaxCode(M m) {
    return m.codeDensity.dnlMax.code;
}
int DnlMinCode(M m) {
    return m.codeDensity.dnlMin.code;
}
int InlMaxCode(M m) {
    return m.codeDensity.inlMax.code;
}
int InlMinCode(M m) {
    return m.codeDensity.inlMin.code;
}

constexpr FigureGroup kS = FigureGroup::kSpectrum;
constexpr FigureGroup kF = FigureGroup::kFit;
constexpr FigureGroup kC = FigureGroup::kCodeDensity;

// Rows are filled by position, in the member order of FigureRow, and their order here is the order
// shown. The lambdas capture nothing, which lets them convert to function pointers. Names must
// stay unique, because a lookup stops at the first match.
const FigureRow kRows[] = {
    {"peak_frequency_hz", "Частота наибольшей линии", "Гц", kS,
     [](M m, S) { return m.spectrum.peakFrequencyHz; }, BinWide, nullptr},
    {"frequency_hz", "Частота тона", "Гц", kS, [](M m, S) { return m.spectrum.frequencyHz; },
     ToneWide, nullptr},
    {"amplitude_volts", "Амплитуда тона", "В", kS, [](M m, S) { return m.spectrum.amplitudeVolts; },
     Volts, nullptr},
    {"amplitude_lsb", "Амплитуда тона", "МЗР", kS,
     [](M m, S s) { return InLsb(m.spectrum.amplitude, s); }, Lsbs, nullptr},
    {"amplitude_dbfs", "Уровень тона", "дБПШ", kS, [](M m, S) { return m.spectrum.amplitudeDbfs; },
     Db, nullptr},
    {"offset_volts", "Смещение", "В", kS, [](M m, S) { return m.spectrum.offsetVolts; }, Volts,
     nullptr},
    {"offset_lsb", "Смещение", "МЗР", kS, [](M m, S s) { return InLsb(m.spectrum.offset, s); },
     Lsbs, nullptr},
    {"sinad_db", "SINAD, сигнал/(шум+искажения)", "дБ", kS,
     [](M m, S) { return m.spectrum.sinadDb; }, Db, nullptr},
    {"snr_db", "SNR, сигнал/шум без гармоник", "дБ", kS, [](M m, S) { return m.spectrum.snrDb; },
     Db, nullptr},
    {"thd_db", "THD, гармоники 2–6", "дБ", kS, [](M m, S) { return m.spectrum.thdDb; }, Db,
     nullptr},
    {"sfdr_dbc", "SFDR", "дБн", kS, [](M m, S) { return m.spectrum.sfdrDbc; }, Db, nullptr},
    {"sfdr_dbfs", "SFDR к полной шкале", "дБПШ", kS, [](M m, S) { return m.spectrum.sfdrDbfs; }, Db,
     nullptr},
    {"spur_frequency_hz", "Частота наибольшей помехи", "Гц", kS,
     [](M m, S) { return m.spectrum.spurFrequencyHz; }, BinWide, nullptr},
    {"enob_bits", "ENOB по SINAD", "бит", kS, [](M m, S) { return m.spectrum.enob; }, Bits,
     nullptr},
    {"enob_fs_bits", "ENOB к полной шкале", "бит", kS,
     [](M m, S) { return m.spectrum.enobFullScale; }, Bits, nullptr},
    {"noise_floor_dbfs", "Шум на бин", "дБПШ", kS, [](M m, S) { return m.spectrum.noiseFloorDbfs; },
     Db, nullptr},
    {"noise_density_dbfs_hz", "Спектральная плотность шума", "дБПШ/Гц", kS,
     [](M m, S) { return m.spectrum.noiseDensityDbfsPerHz; }, Db, nullptr},
    {"hd2_dbc", "Гармоника 2", "дБн", kS, Harmonic<2>, Db, nullptr},
    {"hd3_dbc", "Гармоника 3", "дБн", kS, Harmonic<3>, Db, nullptr},
    {"hd4_dbc", "Гармоника 4", "дБн", kS, Harmonic<4>, Db, nullptr},
    {"hd5_dbc", "Гармоника 5", "дБн", kS, Harmonic<5>, Db, nullptr},
    {"hd6_dbc", "Гармоника 6", "дБн", kS, Harmonic<6>, Db, nullptr},
    {"fit_frequency_hz", "Частота", "Гц", kF, [](M m, S) { return m.fit.frequencyHz; }, ToneWide,
     nullptr},
    {"fit_frequency_uncertainty_hz", "Неопределённость частоты", "Гц", kF,
     [](M m, S) { return m.fit.frequencyUncertaintyHz; }, Uncertainty, nullptr},
    {"fit_amplitude_volts", "Амплитуда", "В", kF, [](M m, S) { return m.fit.amplitudeVolts; },
     Volts, nullptr},
    {"fit_offset_volts", "Смещение", "В", kF, [](M m, S) { return m.fit.offsetVolts; }, Volts,
     nullptr},
    {"fit_residual_rms_lsb", "СКЗ остатка", "МЗР", kF,
     [](M m, S s) { return InLsb(m.fit.residualRms, s); }, Lsbs, nullptr},
    {"fit_sinad_db", "SINAD", "дБ", kF, [](M m, S) { return m.fit.sinadDb; }, Db, nullptr},
    {"fit_enob_bits", "ENOB", "бит", kF, [](M m, S) { return m.fit.enob; }, Bits, nullptr},
    {"dnl_max_lsb", "DNL, наибольшая", "МЗР", kC, [](M m, S) { return m.codeDensity.dnlMax.value; },
     Lsbs, DnlMaxCode},
    {"dnl_min_lsb", "DNL, наименьшая", "МЗР", kC, [](M m, S) { return m.codeDensity.dnlMin.value; },
     Lsbs, DnlMinCode},
    {"inl_max_lsb", "INL, наибольшая", "МЗР", kC, [](M m, S) { return m.codeDensity.inlMax.value; },
     Lsbs, InlMaxCode},
    {"inl_min_lsb", "INL, наименьшая", "МЗР", kC, [](M m, S) { return m.codeDensity.inlMin.value; },
     Lsbs, InlMinCode},
    {"missing_codes", "Пропущенные коды", "шт.", kC, MissingCount, Whole, nullptr},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run and nothing is copied.
std::span<const FigureRow> FigureRows() {
    return kRows;
}

const FigureRow *FindFigureRow(std::string_view code) {
    // The comparison is by content, exact and case-sensitive: "snr_db" finds its row, "SNR_DB"
    // gives null.
    for (const FigureRow &row : kRows)
        if (code == row.code) return &row;
    return nullptr;
}

const char *GroupTitle(FigureGroup group) {
    switch (group) {
        case FigureGroup::kSpectrum:
            return "Спектр";
        case FigureGroup::kFit:
            return "Аппроксимация синусоидой";
        case FigureGroup::kCodeDensity:
            return "Плотность кодов";
    }
    // Reached only by a value outside the enumerators; leaving out a default lets compilers warn
    // when a new group has no case.
    return "";
}

const char *GroupCode(FigureGroup group) {
    switch (group) {
        case FigureGroup::kSpectrum:
            return "spectrum";
        case FigureGroup::kFit:
            return "fit";
        case FigureGroup::kCodeDensity:
            return "code_density";
    }
    return "";
}

Reason GroupStatus(const Measurement &m, FigureGroup group) {
    switch (group) {
        case FigureGroup::kSpectrum:
            return m.spectrum.status;
        case FigureGroup::kFit:
            return m.fit.status;
        case FigureGroup::kCodeDensity:
            return m.codeDensity.status;
    }
    return Reason::kNotMeasured;
}

Reason GroupWarning(const Measurement &m, FigureGroup group) {
    // Only code density carries a warning here, and it is dropped once the test has failed, so a
    // caller sees the failure through GroupStatus alone.
    return group == FigureGroup::kCodeDensity && m.codeDensity.status == Reason::kNone
               ? m.codeDensity.warning
               : Reason::kNone;
}

}  // namespace qarn::measure
