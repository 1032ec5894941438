#include "measure/precision.h"

#include <algorithm>
#include <cmath>

namespace qarn::measure {

int FrequencyDecimals(double resolutionHz) {
    if (!(std::isfinite(resolutionHz) && resolutionHz > 0.0)) return 0;
    // log10 of an exact power of ten may land a hair below the integer.
    const double decade = std::floor(std::log10(resolutionHz) + 1e-9);
    return static_cast<int>(std::clamp(-decade, 0.0, double{kMaxFrequencyDecimals}));
}

}  // namespace qarn::measure
