// Bytes as the emulator's command line: arguments separated by NUL bytes. Parsing must
// never crash; a refusal says why; what it accepts stays within the ranges the emulator
// relies on, gives every input a signal whose codes can be taken at any instant, and is
// accepted again when given twice over.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator/faults.h"
#include "emulator/options.h"
#include "emulator/signals.h"

namespace {

constexpr std::size_t kMostArguments = 64;

// Starts with one empty argument and opens another at each NUL, so "a", NUL, NUL, "b" gives "a",
// "" and "b", and no input at all gives a single empty argument. Reading stops as soon as a 65th
// is opened, which therefore stays empty.
std::vector<std::string> Arguments(const std::uint8_t *data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size && args.size() <= kMostArguments; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    return args;
}

// Aborts, which the fuzzer reports as a crash, at the first accepted option outside its limits.
void CheckAccepted(const qarn::emu::Options &options) {
    using qarn::emu::FaultKind;
    if (options.slot < 0 || options.slot > 127) std::abort();
    if (options.name.empty() || options.name.size() > 31) std::abort();
    const std::string reported = qarn::emu::ReportedName(options);
    if (reported.empty() || reported.size() > 31) std::abort();
    for (const qarn::emu::FaultRule &f : options.faults) {
        if (f.kind == FaultKind::Late && f.lateMs > 600000) std::abort();
        if (f.kind != FaultKind::Late && f.lateMs != 0) std::abort();
        // A rule may leave its count unset, but a count that is set has to be at least one.
        if (f.times && *f.times == 0) std::abort();
    }
    for (int c = 0; c < qarn::emu::kChannels; ++c) {
        const qarn::emu::Signal &signal = options.signals[static_cast<std::size_t>(c)];
        if (signal.terms.size() > 16 || (signal.counter && !signal.terms.empty())) std::abort();
        // Instants from zero to 1e9 seconds, over thirty years, are tried in all four ranges: the
        // code has to stay within signed 12 bits whatever voltage the signal gives.
        for (double seconds : {0.0, 1e-6, 0.37, 3600.0, 1e9}) {
            const double volts = qarn::emu::SignalVolts(signal, c, seconds, 1.25, 7);
            for (int range = 0; range < 4; ++range) {
                const std::int16_t code = qarn::emu::CodeFromVolts(volts, range);
                if (code < -2048 || code > 2047) std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::vector<std::string> args = Arguments(data, size);
    qarn::emu::Options options;
    std::string why;
    // The options are looked at only after Run; Error has to bring a reason and Help a text to
    // print.
    switch (qarn::emu::ParseOptions(args, options, &why)) {
        case qarn::emu::ParseResult::Error:
            if (why.empty()) std::abort();
            return 0;
        case qarn::emu::ParseResult::Help:
            if (qarn::emu::UsageText().empty()) std::abort();
            return 0;
        case qarn::emu::ParseResult::Run:
            break;
    }
    CheckAccepted(options);
    // The second copy repeats every argument of the first, so a parser that refused a repeated
    // option would fail here. Only acceptance is checked, not whether both results are equal.
    std::vector<std::string> twice = args;
    twice.insert(twice.end(), args.begin(), args.end());
    qarn::emu::Options again;
    if (qarn::emu::ParseOptions(twice, again, nullptr) != qarn::emu::ParseResult::Run) std::abort();
    return 0;
}
