// The measurements as the program shows them: every figure a row, the reason where a
// figure has no value, never a NaN or an infinity as a number, and what was measured.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/measure_table.h"
#include "measure/figure_list.h"

namespace {

using namespace qarn::measure;

// Rounds to whole codes and clamps to -2048..2047, as a 12-bit converter would. An amplitude of
// 1900 stays a full sine, while 2500 gets flat tops at both ends.
std::vector<double> Sine(int n, double cyclesPerSample, double amplitude, double offset = 0.0) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = std::clamp(
            std::round(offset + amplitude * std::sin(2 * std::numbers::pi * cyclesPerSample * i)),
            -2048.0, 2047.0);
    return x;
}

// The rate is 120000 Hz, so a record of 8192 samples has bins of 120000 / 8192 = 14.6 Hz.
Measurement Measured(const std::vector<double> &x, const Scale &s) {
    return MeasureRecord(x.data(), static_cast<int>(x.size()), 120000.0, s);
}

// Returns the row from its two leading spaces up to the line's end, or an empty string if there is
// no such row. The space after the label keeps a longer word with the same beginning from
// matching. In a last row without a newline the length runs past the end, and substr stops at the
// end of the text.
std::string LineOf(const std::string &table, const std::string &label) {
    const std::size_t at = table.find("  " + label + " ");
    if (at == std::string::npos) return {};
    return table.substr(at, table.find('\n', at) - at);
}

// Searches the whole text and not just the numbers, so it holds only while no label or reason
// contains these Latin letters.
bool HasNoNonNumbers(const std::string &text) {
    for (const char *bad : {"nan", "inf", "NaN", "Inf"})
        if (text.find(bad) != std::string::npos) return false;
    return true;
}

TEST(MeasureTable, EveryFigureHasItsRowUnderItsGroup) {
    const Scale s{5.0, Unit::kCodes};
    // 0.0823456 * 8192 is about 674.6 cycles, so the tone falls between two bins and not on one.
    const std::string table = MeasurementTableText(Measured(Sine(8192, 0.0823456, 1900), s), s);
    for (const FigureRow &row : FigureRows())
        EXPECT_FALSE(LineOf(table, row.label).empty()) << row.label;
    // Position 0 means the table opens with this group; the other headings are looked for with the
    // newline before them.
    EXPECT_EQ(table.find("Спектр\n"), 0u);
    EXPECT_NE(table.find("\nАппроксимация синусоидой\n"), std::string::npos);
    EXPECT_NE(table.find("\nПлотность кодов"), std::string::npos);
    EXPECT_TRUE(HasNoNonNumbers(table)) << table;
    // 14.6 Hz bins: the strongest line to whole hertz; SINAD in dB to hundredths.
    const std::string peak = LineOf(table, "Частота наибольшей линии");
    EXPECT_NE(peak.find("  Гц"), std::string::npos) << peak;
    EXPECT_EQ(peak.find('.'), std::string::npos) << peak;
    const std::string sinad = LineOf(table, "SINAD, сигнал/(шум+искажения)");
    EXPECT_NE(sinad.find("  дБ"), std::string::npos) << sinad;
    EXPECT_NE(sinad.find("."), std::string::npos) << sinad;
}

// A sine beyond the range: amplitudes and ratios have no meaning, and each such row says
// why in the user's words; the frequency and the offset still have values.
TEST(MeasureTable, AFigureWithoutMeaningShowsItsReasonNotANumber) {
    // 2500 codes lie beyond the 2047 limit whatever the full scale in volts, so the record is
    // clipped.
    const Scale s{1.6, Unit::kCodes};
    const std::string table = MeasurementTableText(Measured(Sine(8192, 0.0823456, 2500), s), s);
    const std::string thd = LineOf(table, "THD, гармоники 2–6");
    EXPECT_NE(thd.find("—"), std::string::npos) << thd;
    EXPECT_NE(thd.find(ReasonText(Reason::kClipped)), std::string::npos) << thd;
    EXPECT_EQ(LineOf(table, "Частота тона").find("—"), std::string::npos);
    EXPECT_TRUE(HasNoNonNumbers(table)) << table;
}

// A default Measurement counts as not measured, and the table still lists all the rows instead of
// coming out empty.
TEST(MeasureTable, NothingMeasuredSaysSoInEveryRow) {
    const std::string table = MeasurementTableText(Measurement{}, Scale{});
    for (const FigureRow &row : FigureRows()) {
        const std::string line = LineOf(table, row.label);
        EXPECT_NE(line.find(ReasonText(Reason::kNotMeasured)), std::string::npos) << line;
    }
}

TEST(MeasureTable, ExtremesNameTheirCodesAndMissingCodesAreListed) {
    // Filled in by hand, so the expected text does not depend on the measuring code. Only the code
    // density gets the status kNone, which lets its rows show values.
    Measurement m;
    m.codeDensity.status = Reason::kNone;
    m.codeDensity.dnlMax = CodeExtreme{Valued(0.4012), 100};
    m.codeDensity.missingCodes = {-500, 1023};
    // A warning is not a failure: the rows keep their values, and the table adds a line with the
    // reason.
    m.codeDensity.warning = Reason::kFewPhases;
    const std::string table = MeasurementTableText(m, Scale{});
    // 0.4012 is shown to three decimals, and the code where the extreme was found stands in the
    // same row.
    EXPECT_NE(LineOf(table, "DNL, наибольшая").find("0.401  МЗР"), std::string::npos) << table;
    EXPECT_NE(LineOf(table, "DNL, наибольшая").find("код 100"), std::string::npos) << table;
    EXPECT_NE(LineOf(table, "Пропущенные коды").find("-500, 1023"), std::string::npos) << table;
    EXPECT_NE(table.find("Плотность кодов — предупреждение: " +
                         std::string(ReasonText(Reason::kFewPhases))),
              std::string::npos);
}

TEST(MeasureHeader, SaysWhatWasMeasuredAndHowTheBlockWasTaken) {
    DataFileMeta meta;
    meta.frameRateKhz = 120.0;
    meta.module = "Qarn";
    meta.acquiredAt = "2025-03-01T09:30:00Z";
    meta.program = "qarn_test 0.1";
    meta.start.mode = StartMode::kAnalog;
    // Channels count from 0 in the data and from 1 in the text: 2 here is shown as Ch3, and the 0
    // passed below as Ch1.
    meta.start.channel = 2;
    meta.start.thresholdCode = 512;
    meta.start.crossing = true;
    EXPECT_EQ(MeasurementHeaderText(0, 12000, 120000.0, true, meta, 5.0),
              "Канал Ch1, диапазон ±5.0 В: 12000 точек по 120000 Гц\n"
              "Снят 2025-03-01T09:30:00Z, модуль Qarn, qarn_test 0.1; запуск по каналу Ch3, "
              "переход вверх через порог 512 кодов");
    // Starts from a fresh condition, so the analogue channel, threshold and crossing do not carry
    // over into the digital case.
    meta.start = StartConditionMeta{};
    meta.start.mode = StartMode::kDigital;
    meta.start.ttlMask = 0x81;
    meta.start.ttlHigh = false;
    // A whole rate is printed without decimals, as 120000 above, and a fractional one with three:
    // 2325.5 becomes 2325.500.
    EXPECT_NE(MeasurementHeaderText(7, 10, 2325.5, true, meta, 0.16)
                  .find("по 2325.500 Гц\nСнят 2025-03-01T09:30:00Z, модуль Qarn, qarn_test 0.1; "
                        "запуск по цифровым входам, маска 0x81, все линии в 0"),
              std::string::npos);
    // With false for the fourth argument, the second line says that how the block was taken is
    // unknown and that the rate comes from the current frame rate.
    EXPECT_EQ(MeasurementHeaderText(3, 100, 120000.0, false, DataFileMeta{}, 0.16),
              "Канал Ch4, диапазон ±0.16 В: 100 точек по 120000 Гц\n"
              "Как снят блок, неизвестно: частота взята из текущей частоты кадра");
}

}  // namespace
