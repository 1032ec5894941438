// Acceptance limits for measure: a JSON file naming figures of the measurement table,
// each with the bounds it must keep ("min", "max", "max_abs"), e.g.
//   {"sinad_db": {"min": 70}, "offset_volts": {"max_abs": 0.01}, "missing_codes": {"max": 0}}
// Every measured channel is held to every limit; a figure without a value fails.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "measure/figure_list.h"

namespace qarn::cli {

struct Limit {
    const measure::FigureRow *row = nullptr;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> maxAbs;
};

// False with the reason for a file that cannot be read, is no JSON, names a figure the
// table has not, or gives a bound that is not a finite number.
bool ReadLimits(const std::string &path, std::vector<Limit> &limits, std::string &error);

struct LimitCheck {
    int channel = 0;
    const Limit *limit = nullptr;
    measure::Figure value;
    bool pass = false;
    std::string why;  // for a failure: "below 70", "no value: clipped"
};

LimitCheck CheckLimit(const Limit &limit, int channel, const measure::Measurement &m,
                      const measure::Scale &scale);

// "min 70, max_abs 0.01": the bounds as given.
std::string BoundsText(const Limit &limit);

}  // namespace qarn::cli
