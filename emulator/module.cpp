/*
 * Puts a module into its power-on state and loads a sampling parameter block into its ADC
 * parameters. LoadSoftParm checks the whole block before translating it, and sets softParmLoaded
 * only once AdjustAdcPars has accepted the result.
 */
#include "emulator/module.h"

#include <utility>

#include "devlink/little_endian.h"
#include "devlink/module_commands.h"
#include "devlink/refusal.h"
#include "emulator/adc_adjust.h"

namespace qarn::emu {
namespace {

using devlink::Refuse;

}  // namespace

void ResetModule(Module &module, std::string name, std::uint8_t externalInputs, bool loopbackTtl) {
    // Clears everything from before, so the fields below must be set after it.
    module = Module{};
    module.pars = PowerOnPars();
    module.name = std::move(name);
    module.externalInputs = externalInputs;
    module.loopbackTtl = loopbackTtl;
    // The link test reads 3, 4; a firmware version 1.0 follows.
    module.memory[0] = qarn::kLinkTestByte0;
    module.memory[1] = qarn::kLinkTestByte1;
    module.memory[2] = 1;
    module.memory[3] = 0;
}

bool LoadSoftParm(Module &module, const std::uint8_t *block, std::size_t size, std::string *why) {
    constexpr std::size_t kBlockBytes = 20;
    if (size != kBlockBytes) return Refuse(why, "sampling parameter block is not 20 bytes");
    if (block[0] != qarn::kBlockMarker) return Refuse(why, "sampling parameter block without A5");
    // N range codes start at byte 4, followed by N channels, and zeros fill the rest. With N = 8
    // the tables end at 4 + 16 = 20 and leave no padding.
    const std::size_t n = block[1];
    if (n < 1 || n > 8) return Refuse(why, "sampling parameter block: N must be 1..8");
    const unsigned rateHz = GetLeU16(block + 2);
    if (rateHz == 0) return Refuse(why, "sampling parameter block: rate 0");
    for (std::size_t k = 0; k < n; ++k) {
        if (block[4 + k] > 3) return Refuse(why, "sampling parameter block: range code above 3");
        if (block[4 + n + k] > 7) return Refuse(why, "sampling parameter block: channel above 7");
    }
    for (std::size_t i = 4 + 2 * n; i < kBlockBytes; ++i)
        if (block[i] != 0) return Refuse(why, "sampling parameter block: nonzero padding");

    // Starts from the current parameters, so fields not set below keep their values.
    ADC_PARS_QARN asked = module.pars;
    asked.ClkSource = 0;
    asked.InputMode = 0;
    asked.ChannelsQuantity = static_cast<std::uint16_t>(n);
    // The channel goes in the low six bits with the range code above them: channel 3 on range 2
    // gives 131.
    for (std::size_t k = 0; k < n; ++k)
        asked.ControlTable[k] = static_cast<std::uint16_t>(block[4 + n + k] + 64 * block[4 + k]);
    asked.AdcRate = rateHz / 1000.0;
    asked.InterKadrDelay = 0.0;
    if (!AdjustAdcPars(asked, module.pars, why)) return false;
    module.softParmLoaded = true;
    return true;
}

}  // namespace qarn::emu
