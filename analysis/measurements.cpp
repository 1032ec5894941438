/*
 * Measures one channel's codes and keeps the result in globals beside the channel, length, rate
 * and depth it belongs to. MeasureChannel replaces the set and ForgetMeasurement empties it, so
 * readers check MeasuredChannel first.
 */
#include "analysis/measurements.h"

#include "state/shared_state.h"

qarn::measure::Measurement ChannelMeasurement;
qarn::measure::Scale ChannelScale;
int MeasuredChannel = -1;
int MeasuredPoints = 0;
double MeasuredRateHz = 0.0;
int MeasuredWhole = 0;

int MeasureChannel(const double *codes, int n, int channel, int gain, double rateHz,
                   MeasureDepth depth) {
    using namespace qarn::measure;
    // gain indexes GainArray, so only 0 to 3 may pass; otherwise the previous result is dropped
    // too, not left on show.
    if (depth == kMeasureNothing || gain < 0 || gain > 3) {
        ForgetMeasurement();
        return 0;
    }
    ChannelScale = Scale{GainArray[gain], Unit::kCodes};
    if (depth == kMeasureWhole) {
        ChannelMeasurement = MeasureRecord(codes, n, rateHz, ChannelScale);
    } else {
        // Starts from an empty measurement so that the fit and code density of an earlier block do
        // not stay beside the new spectrum.
        ChannelMeasurement = Measurement{};
        ChannelMeasurement.spectrum = MeasureSpectrum(codes, n, rateHz, ChannelScale);
    }
    MeasuredChannel = channel;
    MeasuredPoints = n;
    MeasuredRateHz = rateHz;
    MeasuredWhole = depth == kMeasureWhole ? 1 : 0;
    return 0;
}

void ForgetMeasurement() {
    ChannelMeasurement = qarn::measure::Measurement{};
    MeasuredChannel = -1;
    MeasuredPoints = 0;
    MeasuredRateHz = 0.0;
    MeasuredWhole = 0;
}
