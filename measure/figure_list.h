// The measurement table: every single figure of a Measurement, in the order an engineer
// reads them, with a stable name for scripts (JSON members, limits files), the label
// and unit the program shows, and the digits its value deserves. Data in place of code:
// the program's table, qarn_cli's text and JSON and its limits all read this one list.
#pragma once

#include <span>
#include <string_view>

#include "measure/measure.h"

namespace qarn::measure {

enum class FigureGroup { kSpectrum, kFit, kCodeDensity };

struct FigureRow {
    const char *code;   // "sinad_db": lower case, the unit last
    const char *label;  // what the program shows (Russian)
    const char *unit;   // "дБ", "В", ... (Russian, as shown)
    FigureGroup group;
    Figure (*value)(const Measurement &m, const Scale &scale);
    // Decimals after the point that the value deserves (frequencies to their resolution,
    // volts to a tenth of an LSB).
    int (*decimals)(const Measurement &m, const Scale &scale);
    // The code a code-density extreme lies at; null for the other figures.
    int (*atCode)(const Measurement &m);
};

std::span<const FigureRow> FigureRows();
// The row of that name; null for a name no row has.
const FigureRow *FindFigureRow(std::string_view code);

const char *GroupTitle(FigureGroup group);  // Russian, for the program's table
const char *GroupCode(FigureGroup group);   // "spectrum", "fit", "code_density"
// What kept the group's figures away (kNone when it was measured) and the warning a
// measured group carries (kNone when none).
Reason GroupStatus(const Measurement &m, FigureGroup group);
Reason GroupWarning(const Measurement &m, FigureGroup group);

}  // namespace qarn::measure
