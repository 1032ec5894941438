/*
 * Relates a record's unit to codes and volts; the LSB, full scale and volts per unit all follow
 * from the range and the unit.
 */
#include "measure/scale.h"

#include <cmath>

namespace qarn::measure {

bool ValidScale(const Scale &scale) {
    return std::isfinite(scale.rangeVolts) && scale.rangeVolts > 0.0 &&
           (scale.unit == Unit::kCodes || scale.unit == Unit::kVolts);
}

double Lsb(const Scale &scale) {
    return scale.unit == Unit::kVolts ? scale.rangeVolts / kFullScaleCodes : 1.0;
}

double FullScale(const Scale &scale) {
    return kFullScaleCodes * Lsb(scale);
}

double VoltsPerUnit(const Scale &scale) {
    // For codes at a 5.0 V range this is 5.0 / 2048, about 2.44 mV per code.
    return scale.unit == Unit::kVolts ? 1.0 : scale.rangeVolts / kFullScaleCodes;
}

}  // namespace qarn::measure
