// The code-to-volt conversion that the single sample and the graph share.
#pragma once

#include <cstdint>

// format 0: the code; 1: volts (code * full scale / 2048); otherwise 0.0. A range index
// outside 0..3 also gives 0.0: it must never read past the four ranges.
double ConvertAdValue(std::int16_t code, int gain, int format);
