/*
 * Gives the code a channel word reads at an instant. The constructor readies the signals once, and
 * Code then evaluates them without changing state.
 */
#include "emulator/sampler.h"

#include <cmath>
#include <utility>

#include "emulator/adc_adjust.h"

namespace qarn::emu {

// The DAC history is held by reference, so it must outlive the sampler, and codes reflect what is
// written to it later.
Sampler::Sampler(std::array<Signal, kChannels> signals, const DacHistory &dac, std::int64_t epochNs,
                 const Impairments &impairments)
    : signals_(std::move(signals)), dac_(dac), epochNs_(epochNs), converter_(impairments) {
    const auto ratios = HarmonicRatios(impairments);
    for (std::size_t c = 0; c < signals_.size(); ++c) {
        usesDac_[c] = UsesDac(signals_[c]);
        signals_[c].harmonicRatio = ratios[c];
    }
}

std::int16_t Sampler::Code(std::uint16_t word, double ns, std::uint64_t frame,
                           std::uint64_t noiseKey) const {
    // The mask keeps the index within 0..7 for any word.
    const int channel = ChannelOf(word) & 7;
    const auto c = static_cast<std::size_t>(channel);
    // Counter channels bypass the converter, so no impairment touches them.
    if (signals_[c].counter) return CounterCode(frame);
    double dacVolts = usesDac_[c] ? dac_.At(std::llround(ns)) : 0.0;
    // Aperture jitter moves the instant the input is held at, not the sample's place.
    double seconds =
        (ns - static_cast<double>(epochNs_)) * 1e-9 + converter_.JitterSeconds(noiseKey);
    return converter_.Code(SignalVolts(signals_[c], channel, seconds, dacVolts, noiseKey),
                           RangeOf(word));
}

}  // namespace qarn::emu
