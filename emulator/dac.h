// The DAC output and its recent history: samples of past instants, delivered later,
// see the DAC value of their own instant.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

namespace qarn::emu {

// code * 5.0 / 2048, clipped to the output's +-5 V.
double DacVolts(std::int16_t code);

class DacHistory {
  public:
    void Set(std::int64_t ns, double volts);
    double At(std::int64_t ns) const;

  private:
    // Enough for any FIFO's worth of samples unless the DAC is written thousands of
    // times meanwhile; older changes are forgotten.
    static constexpr std::size_t kKept = 4096;
    std::deque<std::pair<std::int64_t, double>> changes_;  // ascending time
};

}  // namespace qarn::emu
