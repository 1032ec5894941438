/*
 * Turns a finished measurement into plain text for display: a header on what was measured, and a
 * table laid out in padded columns. MeasurementTableText walks the figure groups and hands each
 * row of a group to Row, which asks the row for its figure and aligns it with the padding helpers.
 * The header formats its numbers through Fixed and the start condition through StartText. No state
 * is kept, so the text depends on the arguments and the library's row list alone.
 */
#include "analysis/measure_table.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "measure/figure_list.h"

namespace {

using qarn::measure::FigureGroup;
using qarn::measure::FigureRow;

constexpr std::size_t kLabelWidth = 32;
constexpr std::size_t kValueWidth = 14;
constexpr std::size_t kUnitWidth = 9;
constexpr std::size_t kListedCodes = 12;

// Width in characters, not bytes: the labels are Cyrillic.
std::size_t Width(const std::string &utf8) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting all the other bytes counts
    // characters: "код" takes 6 bytes and gives 3.
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string PadRight(std::string text, std::size_t width) {
    const std::size_t w = Width(text);
    // The test also keeps the unsigned difference from wrapping. A text at or over the width comes
    // back whole, never cut, so a long label pushes the rest of its row to the right.
    if (w < width) text.append(width - w, ' ');
    return text;
}

std::string PadLeft(std::string text, std::size_t width) {
    const std::size_t w = Width(text);
    if (w < width) text.insert(0, width - w, ' ');
    return text;
}

// The same digits in every locale, as the numeric indicators show them; what rounds to
// zero has no sign.
std::string Fixed(double value, int decimals) {
    // With 2 decimals the limit is 0.005, so -0.004 prints as 0.00 and not as -0.00.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0;
    // The largest double has 309 digits before the point, so this holds any finite value with the
    // few decimals used here; a result that did not fit would come back as "?".
    char text[400];
    const auto r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(text, r.ptr) : "?";
}

std::string Row(const FigureRow &row, const qarn::measure::Measurement &m,
                const qarn::measure::Scale &scale) {
    const qarn::measure::Figure f = row.value(m, scale);
    std::string line = "  " + PadRight(row.label, kLabelWidth);
    if (!f.valid()) {
        // Without a value the unit column is filled with blanks, so the reason starts in the same
        // column as the notes of the other rows.
        line += PadLeft("—", kValueWidth) + "  " + PadRight("", kUnitWidth) +
                qarn::measure::ReasonText(f.reason);
        return line;
    }
    line += PadLeft(Fixed(f.value, row.decimals(m, scale)), kValueWidth) + "  " + row.unit;
    if (row.atCode != nullptr) {
        // Pads to 59 characters (2 + 32 + 14 + 2 + 9), because the unit just added has no padding
        // of its own.
        line = PadRight(line, 2 + kLabelWidth + kValueWidth + 2 + kUnitWidth);
        line += "код " + std::to_string(row.atCode(m));
    }
    const auto &missing = m.codeDensity.missingCodes;
    // The codes are listed only in the row whose code is "missing_codes". With 15 missing, the
    // first 12 are printed and an ellipsis stands for the other 3.
    if (std::string(row.code) == "missing_codes" && !missing.empty()) {
        line = PadRight(line, 2 + kLabelWidth + kValueWidth + 2 + kUnitWidth);
        for (std::size_t i = 0; i < missing.size() && i < kListedCodes; ++i)
            line += (i == 0 ? "" : ", ") + std::to_string(missing[i]);
        if (missing.size() > kListedCodes) line += " …";
    }
    return line;
}

std::string StartText(const StartConditionMeta &s) {
    char text[160];
    switch (s.mode) {
        case StartMode::kNone:
            return "без условия";
        case StartMode::kDigital:
            std::snprintf(text, sizeof text, "по цифровым входам, маска 0x%02X, все линии в %d",
                          s.ttlMask, s.ttlHigh ? 1 : 0);
            return text;
        case StartMode::kAnalog:
            // Channels count from 0 inside and from 1 on screen. crossing selects between passing
            // the threshold and lying on one side of it, and upward gives the direction or the
            // side.
            std::snprintf(
                text, sizeof text, "по каналу Ch%d, %s %d кодов", s.channel + 1,
                s.crossing ? (s.upward ? "переход вверх через порог" : "переход вниз через порог")
                           : (s.upward ? "выше порога" : "ниже порога"),
                s.thresholdCode);
            return text;
        case StartMode::kUnknown:
            // Leaves the switch for the shared return below, which also answers for a mode value
            // outside the enum.
            break;
    }
    return "неизвестно";
}

}  // namespace

std::string MeasurementTableText(const qarn::measure::Measurement &m,
                                 const qarn::measure::Scale &scale) {
    std::string out;
    for (FigureGroup g : {FigureGroup::kSpectrum, FigureGroup::kFit, FigureGroup::kCodeDensity}) {
        // Each row already ends its line, so this adds an empty line between groups and none
        // before the first.
        if (!out.empty()) out += "\n";
        out += qarn::measure::GroupTitle(g);
        const qarn::measure::Reason warning = qarn::measure::GroupWarning(m, g);
        if (warning != qarn::measure::Reason::kNone)
            out += std::string(" — предупреждение: ") + qarn::measure::ReasonText(warning);
        out += "\n";
        // The whole list is scanned again for each group, so rows need not be sorted by group, and
        // inside a group they keep the list's order.
        for (const FigureRow &row : qarn::measure::FigureRows())
            if (row.group == g) out += Row(row, m, scale) + "\n";
    }
    return out;
}

std::string MeasurementHeaderText(int channel, int points, double rateHz, bool rateKnown,
                                  const DataFileMeta &meta, double volts) {
    char first[160];
    // The strings made by Fixed live until this call ends, so their c_str() pointers stay valid
    // for it. A whole rate prints without decimals, any other with 3.
    std::snprintf(first, sizeof first, "Канал Ch%d, диапазон ±%s В: %d точек по %s Гц", channel + 1,
                  Fixed(volts, volts < 1.0 ? 2 : 1).c_str(), points,
                  Fixed(rateHz, rateHz == std::floor(rateHz) ? 0 : 3).c_str());
    std::string out = first;
    // Here the metadata is left out entirely: the time, module, program and start condition are
    // printed only when the rate is known.
    if (!rateKnown) {
        out += "\nКак снят блок, неизвестно: частота взята из текущей частоты кадра";
        return out;
    }
    out += "\nСнят ";
    out += meta.acquiredAt.empty() ? "в неизвестное время" : meta.acquiredAt;
    if (!meta.module.empty()) out += ", модуль " + meta.module;
    if (!meta.program.empty()) out += ", " + meta.program;
    out += "; запуск " + StartText(meta.start);
    return out;
}
