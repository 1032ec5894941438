/*
 * Scales an ADC code by its range's full scale, so code 1024 in format 1 gives half of
 * GainArray[gain].
 */
#include "state/convert_ad_value.h"

#include "state/shared_state.h"

double ConvertAdValue(std::int16_t code, int gain, int format) {
    if (format == 0) return code;
    if (format != 1 || gain < 0 || gain > 3) return 0.0;
    return code * GainArray[gain] / 2048.0;
}
