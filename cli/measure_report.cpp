/*
 * Renders a finished measurement as text for a terminal or as one JSON document. Both walk the
 * same table of figure rows for each channel, put a reason where a figure has no value, and add
 * the limit checks when a limits file was named. Nothing is measured or judged here beyond
 * counting the checks, and the output is returned as a string for the caller to print.
 */
#include "cli/measure_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "formats/json.h"
#include "measure/figure_list.h"

namespace qarn::cli {
namespace {

using measure::Figure;
using measure::FigureGroup;
using measure::FigureRow;

// The order of the groups in both outputs. The text lists figures group by group, so a row whose
// group is not here would appear in the JSON figures only.
constexpr FigureGroup kGroups[] = {FigureGroup::kSpectrum, FigureGroup::kFit,
                                   FigureGroup::kCodeDensity};
// A text line lists this many missing codes at most; JSON lists them all.
constexpr std::size_t kListedCodes = 16;

// The threshold is half a unit of the last decimal: with 2 decimals it is 0.005, so -0.004 prints
// as 0.00 and not as -0.00.
std::string Fixed(double value, int decimals) {
    // What rounds to zero is shown as 0, without a sign.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0;
    std::string text;
    AppendJsonFixed(text, value, decimals);
    return text;
}

// The shortest digits that give the value back, without an exponent.
std::string Shortest(double value) {
    // Written out in full, the largest double takes 309 digits and the smallest ones some 330
    // characters, so 400 hold any finite value. to_chars adds no closing zero, hence the string is
    // built from two pointers.
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(text, r.ptr) : Fixed(value, 6);
}

// Text longer than the width is kept whole and pushes its line to the right.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string ValueText(const FigureRow &row, const ChannelMeasurement &c) {
    const Figure f = row.value(c.m, c.scale);
    // Leaves before the decimals and the code are asked for, as they only make sense for a figure
    // that has a value.
    if (!f.valid()) return std::string("-  ") + measure::ReasonCode(f.reason);
    std::string text = Fixed(f.value, row.decimals(c.m, c.scale));
    // atCode is null for rows that belong to no particular code.
    if (row.atCode != nullptr) text += " at code " + std::to_string(row.atCode(c.m));
    // The count is followed by the codes themselves: with 20 missing, the first 16 are listed and
    // " ...)" closes the list.
    if (std::string(row.code) == "missing_codes" && !c.m.codeDensity.missingCodes.empty()) {
        const auto &codes = c.m.codeDensity.missingCodes;
        text += " (";
        for (std::size_t i = 0; i < codes.size() && i < kListedCodes; ++i)
            text += (i == 0 ? "" : " ") + std::to_string(codes[i]);
        text += codes.size() > kListedCodes ? " ...)" : ")";
    }
    return text;
}

// Texts from a file go to a terminal: no control character of theirs reaches it.
std::string Printable(const std::string &text) {
    std::string out = text;
    // Works byte by byte and leaves 0x80 and above alone, so UTF-8 names stay readable. The cast
    // matters where char is signed, as those bytes would otherwise compare as negative and be
    // replaced.
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

std::string SourceText(const MeasureSource &s) {
    // An empty file name is the sign of a module run; JsonReport makes the same choice.
    std::string text = s.file.empty()
                           ? "module " + Printable(s.module) + " on slot " + std::to_string(s.slot)
                           : "file " + Printable(s.file);
    if (!s.meta.acquiredAt.empty()) text += ", taken " + Printable(s.meta.acquiredAt);
    if (!s.meta.program.empty()) text += " by " + Printable(s.meta.program);
    return text + "\n";
}

// The "value" key is written in either case, as a number or as null with the reason beside it, so
// a reader can count on finding it for each row.
void JsonFigure(std::string &out, const FigureRow &row, const ChannelMeasurement &c) {
    const Figure f = row.value(c.m, c.scale);
    out += "        ";
    AppendJsonString(out, row.code);
    out += ": {\"value\": ";
    if (f.valid()) {
        AppendJsonNumber(out, f.value);
        if (row.atCode != nullptr) out += ", \"code\": " + std::to_string(row.atCode(c.m));
    } else {
        out += "null, \"reason\": ";
        AppendJsonString(out, measure::ReasonCode(f.reason));
    }
    out += "}";
}

void JsonNumbers(std::string &out, const std::vector<double> &values) {
    out += "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        AppendJsonNumber(out, values[i]);
    }
    out += "]";
}

// Appends one channel object without a newline or comma behind it; JsonReport puts the separators
// between channels.
void JsonChannel(std::string &out, const ChannelMeasurement &c, bool perCode) {
    out += "    {\"channel\": " + std::to_string(c.channel) +
           ", \"range_index\": " + std::to_string(c.rangeIndex) + ", \"range_volts\": ";
    AppendJsonNumber(out, c.scale.rangeVolts);
    out += ", \"points\": " + std::to_string(c.points) + ", \"rate_hz\": ";
    AppendJsonNumber(out, c.rateHz);
    out += ",\n      \"groups\": {";
    bool first = true;
    for (FigureGroup g : kGroups) {
        out += first ? "" : ", ";
        first = false;
        AppendJsonString(out, measure::GroupCode(g));
        out += ": {\"status\": ";
        AppendJsonString(out, measure::ReasonCode(measure::GroupStatus(c.m, g)));
        // The warning stands beside the status here. The text report shows a warning only when the
        // status gives no reason of its own.
        const measure::Reason warning = measure::GroupWarning(c.m, g);
        if (warning != measure::Reason::kNone) {
            out += ", \"warning\": ";
            AppendJsonString(out, measure::ReasonCode(warning));
        }
        out += "}";
    }
    out += "},\n      \"figures\": {\n";
    first = true;
    for (const FigureRow &row : measure::FigureRows()) {
        out += first ? "" : ",\n";
        first = false;
        JsonFigure(out, row, c);
    }
    out += "\n      },\n      \"missing_codes\": [";
    const auto &missing = c.m.codeDensity.missingCodes;
    // Written in full whether or not --per-code was given.
    for (std::size_t i = 0; i < missing.size(); ++i)
        out += (i == 0 ? "" : ", ") + std::to_string(missing[i]);
    out += "]";
    const measure::CodeDensity &d = c.m.codeDensity;
    // Without a code density result the whole key is left out, even when it was asked for, so a
    // reader must allow for its absence.
    if (perCode && d.status == measure::Reason::kNone) {
        out += ",\n      \"per_code\": {\"first_code\": " + std::to_string(d.firstCode) +
               ", \"last_code\": " + std::to_string(d.lastCode) + ",\n        \"dnl_lsb\": ";
        JsonNumbers(out, d.dnl);
        out += ",\n        \"inl_lsb\": ";
        JsonNumbers(out, d.inl);
        out += "}";
    }
    out += "}";
}

}  // namespace

bool MeasureReport::Passed() const {
    // No checks at all count as a pass, which is what a run without limits relies on.
    for (const LimitCheck &check : checks)
        if (!check.pass) return false;
    return true;
}

// One section for each channel, then the limits with a line for each check and a closing PASS or
// FAIL with the number of failures. Every figure is printed, whether a limit names it or not.
std::string TextReport(const MeasureReport &r) {
    std::string out = SourceText(r.source);
    for (const ChannelMeasurement &c : r.channels) {
        out += "\nchannel " + std::to_string(c.channel) + ", range " +
               Shortest(c.scale.rangeVolts) + " V: " + std::to_string(c.points) + " points at " +
               Shortest(c.rateHz) + " Hz\n";
        for (FigureGroup g : kGroups) {
            out += measure::GroupCode(g);
            const measure::Reason status = measure::GroupStatus(c.m, g);
            const measure::Reason warning = measure::GroupWarning(c.m, g);
            if (status != measure::Reason::kNone)
                out += std::string(": ") + measure::ReasonCode(status);
            else if (warning != measure::Reason::kNone)
                out += std::string(" (warning: ") + measure::ReasonCode(warning) + ")";
            out += "\n";
            // The table is walked once for each group, so rows come out under their own heading
            // even if the table does not keep a group's rows together.
            for (const FigureRow &row : measure::FigureRows())
                if (row.group == g)
                    out += "  " + Padded(row.code, 30) + " " + ValueText(row, c) + "\n";
        }
    }
    // The name of the limits file decides whether the section appears, not the number of checks.
    if (r.limitsFile.empty()) return out;
    out += "\nlimits " + r.limitsFile + "\n";
    int failed = 0;
    for (const LimitCheck &check : r.checks) {
        failed += check.pass ? 0 : 1;
        const FigureRow &row = *check.limit->row;
        std::string value = "-";
        // The number of decimals can depend on the channel's measurement and scale, so the check's
        // channel is looked up to print the value as in the table above. A figure without a value
        // keeps the dash.
        for (const ChannelMeasurement &c : r.channels)
            if (c.channel == check.channel && check.value.valid())
                value = Fixed(check.value.value, row.decimals(c.m, c.scale));
        // A line reads, for instance, "  FAIL channel 2 sinad_db 65.0 (min 70): below 70"; the
        // part after the bounds is there for failures only.
        out += std::string(check.pass ? "  PASS" : "  FAIL") + " channel " +
               std::to_string(check.channel) + " " + row.code + " " + value + " (" +
               BoundsText(*check.limit) + ")" + (check.pass ? "" : ": " + check.why) + "\n";
    }
    out += failed == 0 ? "PASS\n"
                       : "FAIL: " + std::to_string(failed) + " of " +
                             std::to_string(r.checks.size()) + " checks\n";
    return out;
}

// Texts go through AppendJsonString, which quotes them, so they are passed as they are and not
// through Printable as in the text report.
std::string JsonReport(const MeasureReport &r) {
    std::string out = "{\n  \"source\": {";
    if (r.source.file.empty()) {
        out += "\"module\": ";
        AppendJsonString(out, r.source.module);
        out += ", \"slot\": " + std::to_string(r.source.slot);
    } else {
        out += "\"file\": ";
        AppendJsonString(out, r.source.file);
    }
    out += "},\n  \"acquired_at\": ";
    if (r.source.meta.acquiredAt.empty())
        out += "null";
    else
        AppendJsonString(out, r.source.meta.acquiredAt);
    out += ",\n  \"frame_rate_khz\": ";
    // The key is written even when the rate is absent; the number writer is then given NaN. The
    // ADC rate below is handled the same way.
    AppendJsonNumber(out,
                     r.source.meta.frameRateKhz.value_or(std::numeric_limits<double>::quiet_NaN()));
    out += ",\n  \"adc_rate_khz\": ";
    AppendJsonNumber(out,
                     r.source.meta.adcRateKhz.value_or(std::numeric_limits<double>::quiet_NaN()));
    out += ",\n  \"channels\": [\n";
    for (std::size_t i = 0; i < r.channels.size(); ++i) {
        if (i > 0) out += ",\n";
        JsonChannel(out, r.channels[i], r.perCode);
    }
    out += "\n  ]";
    if (!r.limitsFile.empty()) {
        out += ",\n  \"limits\": {\"file\": ";
        AppendJsonString(out, r.limitsFile);
        // The verdict over all checks comes ahead of the list, and it is the same one that decides
        // the exit code.
        out += std::string(", \"pass\": ") + (r.Passed() ? "true" : "false") + ", \"checks\": [";
        for (std::size_t i = 0; i < r.checks.size(); ++i) {
            const LimitCheck &check = r.checks[i];
            out += i == 0 ? "\n" : ",\n";
            out += "    {\"channel\": " + std::to_string(check.channel) + ", \"figure\": ";
            AppendJsonString(out, check.limit->row->code);
            out += ", \"value\": ";
            if (check.value.valid())
                AppendJsonNumber(out, check.value.value);
            else
                out += "null";
            // Walks the three bounds under the names they have in the limits file. The pairs must
            // all have one type to form the list, which is why each holds the optional itself and
            // unset ones are skipped inside the loop.
            for (const auto &[name, bound] :
                 {std::pair{"min", check.limit->min}, std::pair{"max", check.limit->max},
                  std::pair{"max_abs", check.limit->maxAbs}}) {
                if (!bound) continue;
                out += ", \"" + std::string(name) + "\": ";
                AppendJsonNumber(out, *bound);
            }
            out += std::string(", \"pass\": ") + (check.pass ? "true" : "false");
            if (!check.pass) {
                out += ", \"why\": ";
                AppendJsonString(out, check.why);
            }
            out += "}";
        }
        // The empty list is closed on the same line; otherwise the bracket goes on a line of its
        // own after the last check.
        out += r.checks.empty() ? "]}" : "\n  ]}";
    }
    out += "\n}\n";
    return out;
}

}  // namespace qarn::cli
