// What the module holds apart from its stream: the parameter block in force, the
// digital lines, the DAC, the link-test memory and its name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devlink/adc_pars.h"
#include "emulator/dac.h"

namespace qarn::emu {

constexpr std::size_t kMemoryBytes = 256;
constexpr std::size_t kNameBytes = 32;  // with the terminating NUL

struct Module {
    ADC_PARS_QARN pars{};         // takes effect at the next start
    bool softParmLoaded = false;  // the direct start needs a sampling parameter block
    std::string name;
    std::uint8_t outputs = 0;
    std::uint8_t externalInputs = 0;
    bool loopbackTtl = false;  // the inputs follow the outputs
    std::int16_t dacCode = 0;
    DacHistory dac;
    std::array<std::uint8_t, kMemoryBytes> memory{};

    std::uint8_t Inputs() const { return loopbackTtl ? outputs : externalInputs; }
};

// Power-on state.
void ResetModule(Module &module, std::string name, std::uint8_t externalInputs, bool loopbackTtl);

// The direct command set's 20-byte sampling parameter block: A5, N (1..8), the rate
// word in Hz (low byte first), N range codes, N channels, zeros. On success the block
// in force gets that channel table at that rate, no delay and no start condition.
bool LoadSoftParm(Module &module, const std::uint8_t *block, std::size_t size, std::string *why);

}  // namespace qarn::emu
