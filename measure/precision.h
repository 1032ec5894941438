// How many decimals a frequency deserves: no digit finer than its resolution.
#pragma once

namespace qarn::measure {

constexpr int kMaxFrequencyDecimals = 6;

// Decimals after the point for a frequency known to within resolutionHz (for the
// largest bin, the bin width rate / n): the digit of the resolution's first significant
// figure is the last one shown. 14.6 Hz -> 0, 0.5 Hz -> 1, 0.1 Hz -> 1, 0.09 Hz -> 2.
// A resolution that is not positive and finite gives 0.
int FrequencyDecimals(double resolutionHz);

}  // namespace qarn::measure
