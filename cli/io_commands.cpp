// The single actions: one sample, the digital lines, the DAC.
#include <cstdio>

#include "cli/commands.h"
#include "cli/module_link.h"
#include "devlink/module_facts.h"

namespace qarn::cli {
namespace {


// Parses the slot, then opens the module; prints why not.
bool Open(const Arguments &args, OpenModule &module, int &exitCode) {
    std::string error;
    int slot = -1;
    // A bad slot is a usage error and is found before the module is touched; a module that does
    // not open is a failure. On success exitCode keeps the caller's value.
    if (!SlotOption(args, slot, error)) {
        exitCode = Complain(kExitUsage, error);
        return false;
    }
    if (!module.Open(slot, error)) {
        exitCode = Complain(kExitFailed, error);
        return false;
    }
    return true;
}

}  // namespace

int SampleCommand(const Arguments &args) {
    std::string error;
    long channel = 0;
    long range = 0;
    if (!CheckShape(args, {"--slot", "--channel", "--range"}, 0, error))
        return Complain(kExitUsage, error);
    // at() below throws for a missing key, so the option's presence is settled first. --range may
    // be missing, and range index 0 is then used.
    if (!args.options.count("--channel")) return Complain(kExitUsage, "sample needs --channel");
    if (!ParseInteger(args.options.at("--channel"), 0, 7, "channel", channel, error) ||
        (args.options.count("--range") &&
         !ParseInteger(args.options.at("--range"), 0, 3, "range", range, error)))
        return Complain(kExitUsage, error);

    OpenModule module;
    int exitCode = kExitOk;
    if (!Open(args, module, exitCode)) return exitCode;
    std::int16_t code = 0;
    // The channel sits in bits 0 to 2 and the range index starts at bit 6: channel 3 on range 2
    // gives 3 + 64 * 2 = 131.
    if (!WQarnADC_SAMPLE(module.get(), &code, static_cast<WORD>(channel + 64 * range)))
        return Complain(kExitFailed, "cannot read a sample: " + Reason());
    // The index sent to the module also picks the volts. A code of half kFullScaleCodes prints as
    // half the range.
    std::printf("code=%d volts=%.6f\n", code, code * qarn::kRangeVolts[range] / qarn::kFullScaleCodes);
    return kExitOk;
}

int TtlInCommand(const Arguments &args) {
    std::string error;
    if (!CheckShape(args, {"--slot"}, 0, error)) return Complain(kExitUsage, error);
    OpenModule module;
    int exitCode = kExitOk;
    if (!Open(args, module, exitCode)) return exitCode;
    WORD lines = 0;
    if (!WQarnTTL_IN(module.get(), &lines))
        return Complain(kExitFailed, "cannot read the digital inputs: " + Reason());
    std::printf("inputs=0x%04X\nlines:", unsigned(lines));
    for (int line = 0; line < 8; ++line) std::printf(" %d=%d", line, (lines >> line) & 1);
    std::printf("\n");
    return kExitOk;
}

int TtlOutCommand(const Arguments &args) {
    std::string error;
    long mask = 0;
    // The order matters: words[0] is looked at only after CheckShape has accepted the arguments.
    if (!CheckShape(args, {"--slot"}, 1, error) ||
        !ParseInteger(args.words[0], 0, 0xFF, "output mask", mask, error))
        return Complain(kExitUsage, error);
    OpenModule module;
    int exitCode = kExitOk;
    if (!Open(args, module, exitCode)) return exitCode;
    if (!WQarnTTL_OUT(module.get(), static_cast<WORD>(mask)))
        return Complain(kExitFailed, "cannot set the digital outputs: " + Reason());
    // This is the mask that was asked for; the lines are not read back.
    std::printf("outputs=0x%02lX\n", mask);
    return kExitOk;
}

int DacCommand(const Arguments &args) {
    std::string error;
    long value = 0;
    if (!CheckShape(args, {"--slot"}, 1, error) ||
        !ParseInteger(args.words[0], -32768, 32767, "DAC code", value, error))
        return Complain(kExitUsage, error);
    OpenModule module;
    int exitCode = kExitOk;
    if (!Open(args, module, exitCode)) return exitCode;
    // The range check above makes this conversion exact. The call takes a pointer, so the code
    // needs a variable of its own, and the line printed below shows that variable after the call.
    std::int16_t code = static_cast<std::int16_t>(value);
    if (!WQarnDAC_SAMPLE(module.get(), &code, 0))
        return Complain(kExitFailed, "cannot set the DAC: " + Reason());
    std::printf("dac=%d\n", int(code));
    return kExitOk;
}

}  // namespace qarn::cli
