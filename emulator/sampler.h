// The converter: the code that a channel word reads at an instant.
#pragma once

#include <array>
#include <cstdint>

#include "emulator/dac.h"
#include "emulator/impairments.h"
#include "emulator/signals.h"

namespace qarn::emu {

class Sampler {
  public:
    // Signal time counts from `epochNs` (monotonic nanoseconds). The impairments make the
    // converter what it is; none by default.
    Sampler(std::array<Signal, kChannels> signals, const DacHistory &dac, std::int64_t epochNs,
            const Impairments &impairments = {});

    // `ns` is the monotonic instant, `frame` the frame number for the counter signal,
    // `noiseKey` picks the noise value and the sampling instant's jitter.
    std::int16_t Code(std::uint16_t word, double ns, std::uint64_t frame,
                      std::uint64_t noiseKey) const;

    bool IsCounter(int channel) const {
        return signals_[static_cast<std::size_t>(channel)].counter;
    }

  private:
    std::array<Signal, kChannels> signals_;
    std::array<bool, kChannels> usesDac_{};
    const DacHistory &dac_;
    std::int64_t epochNs_;
    Converter converter_;
};

}  // namespace qarn::emu
