// What measure prints: the measurement table of each channel as text for a person, or
// as JSON for a script, with the limits checked against it.
#pragma once

#include <string>
#include <vector>

#include "cli/limits.h"
#include "formats/data_meta.h"
#include "measure/measure.h"

namespace qarn::cli {

struct ChannelMeasurement {
    int channel = 0;
    int rangeIndex = 0;
    int points = 0;
    double rateHz = 0.0;
    measure::Scale scale;
    measure::Measurement m;
};

// Where the record came from and how it was taken.
struct MeasureSource {
    std::string module;  // a module's name (empty for a file)
    int slot = -1;
    std::string file;  // a data file (empty for a module)
    DataFileMeta meta;
};

struct MeasureReport {
    MeasureSource source;
    std::vector<ChannelMeasurement> channels;
    std::string limitsFile;  // empty: no limits were given
    std::vector<LimitCheck> checks;
    bool perCode = false;  // JSON only: DNL, INL and hits of every measured code

    bool Passed() const;
};

std::string TextReport(const MeasureReport &report);
std::string JsonReport(const MeasureReport &report);

}  // namespace qarn::cli
