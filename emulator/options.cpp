/*
 * Turns the command-line words into an Options value, and supplies the usage text and the name to
 * report. ParseOptions pairs an option with its value and hands both to Apply, which checks the
 * value and stores it, with help from the parsers for signals, faults and impairments. All of this
 * works on a local Options that replaces the caller's only after the last word was accepted. A
 * failure comes back as false or Error, with its text left in `why` through Refuse.
 */
#include "emulator/options.h"

#include <string_view>

#include "devlink/refusal.h"
#include "emulator/text.h"

namespace qarn::emu {
namespace {

using devlink::Refuse;

// Splits at the first colon only, because the signal has colons of its own: "3:sine:1000:2.5"
// gives channel 3 and the signal "sine:1000:2.5".
bool ParseChannelSignal(std::string_view text, Options &options, std::string *why) {
    std::size_t colon = text.find(':');
    std::uint64_t channel = 0;
    // The test for a missing colon must come first, since substr(0, npos) would take the whole
    // text as the channel. The limit of 7 also bounds the index into options.signals below.
    if (colon == std::string_view::npos || !ParseUnsigned(text.substr(0, colon), 7, channel))
        return Refuse(why,
                      "--signal wants CH:SIGNAL with CH 0..7, not \"" + std::string(text) + "\"");
    std::string reason;
    // The signal parser's reason goes into a string of its own so that the message can be prefixed
    // with the full option text.
    if (!ParseSignal(text.substr(colon + 1), options.signals[channel], &reason))
        return Refuse(why, "--signal " + std::string(text) + ": " + reason);
    return true;
}

// Stores one option. A repeated plain setting such as --slot overwrites the earlier one, while
// --fault adds a rule each time. What was stored before a failure needs no undoing, because
// ParseOptions then discards the whole object.
bool Apply(std::string_view option, std::string_view value, Options &options, std::string *why) {
    const std::string quoted = "\"" + std::string(value) + "\"";
    std::uint64_t v = 0;
    if (option == "--dir") {
        // An empty dir in Options stands for the default directory, so an explicitly empty value
        // is refused instead of quietly selecting that default.
        if (value.empty()) return Refuse(why, "--dir wants a directory");
        options.dir = value;
    } else if (option == "--slot") {
        if (!ParseUnsigned(value, 127, v)) return Refuse(why, "--slot wants 0..127, not " + quoted);
        options.slot = static_cast<int>(v);
    } else if (option == "--name") {
        // The module's name field is 32 bytes with its NUL, which leaves 31. The size counts
        // bytes, so a character of two UTF-8 bytes uses two of them.
        if (value.empty() || value.size() > 31)
            return Refuse(why, "--name wants 1 to 31 bytes, not " + quoted);
        options.name = value;
    } else if (option == "--signal") {
        return ParseChannelSignal(value, options, why);
    } else if (option == "--fault") {
        FaultRule rule;
        if (!ParseFault(value, rule, why)) return false;
        // Rules keep their command-line order, which ReportedName depends on.
        options.faults.push_back(std::move(rule));
    } else if (option == "--trace") {
        // As with --dir, empty already has a meaning in Options: no trace.
        if (value.empty()) return Refuse(why, "--trace wants a file");
        options.tracePath = value;
    } else if (option == "--distortion") {
        // This option and the impairment options below write into the same Impairments object, so
        // different ones given together combine.
        return ParseDistortion(value, options.impairments, why);
    } else if (option == "--gain-error") {
        return ParseGainError(value, options.impairments, why);
    } else if (option == "--offset-error") {
        return ParseOffsetError(value, options.impairments, why);
    } else if (option == "--dnl") {
        return ParseWidthError(value, options.impairments, why);
    } else if (option == "--missing-code") {
        return ParseMissingCode(value, options.impairments, why);
    } else if (option == "--jitter") {
        return ParseJitter(value, options.impairments, why);
    } else if (option == "--ttl-in") {
        if (!ParseUnsigned(value, 255, v))
            return Refuse(why, "--ttl-in wants 0..255, not " + quoted);
        options.ttlIn = static_cast<std::uint8_t>(v);
    } else {
        // Reached by the "=" form, whose name ParseOptions does not check first. "--unpaced=1"
        // ends here too, since a switch is recognised only as a whole word.
        return Refuse(why, "unknown option " + std::string(option));
    }
    return true;
}

// Consulted only for values given as a separate word. An option known to Apply but absent from
// this list would work as "--x=value" and be rejected as "--x value", so a new option has to be
// added in both places.
bool TakesValue(std::string_view option) {
    for (const char *o :
         {"--dir", "--slot", "--name", "--signal", "--fault", "--trace", "--ttl-in", "--distortion",
          "--gain-error", "--offset-error", "--dnl", "--missing-code", "--jitter"})
        if (option == o) return true;
    return false;
}

}  // namespace

// Words are taken from left to right and the first decisive one ends the parsing: "--slot 5
// --help" gives Help, but "--slot 500 --help" gives Error because the slot is checked first.
// `options` is left untouched in both cases.
ParseResult ParseOptions(const std::vector<std::string> &args, Options &options, std::string *why) {
    Options parsed;
    // The defaults go in before the first word is read, so a --signal replaces just its own
    // channel's.
    for (int c = 0; c < kChannels; ++c)
        parsed.signals[static_cast<std::size_t>(c)] = DefaultSignal(c);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") return ParseResult::Help;
        if (arg == "--loopback-ttl") {
            parsed.loopbackTtl = true;
            continue;
        }
        if (arg == "--unpaced") {
            parsed.unpaced = true;
            continue;
        }
        std::string_view option = arg, value;
        std::size_t eq = arg.find('=');
        // Only the first "=" separates, so the value may contain more: "--distortion=0:hd2=-60"
        // gives the option "--distortion" and the value "0:hd2=-60".
        if (arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
            option = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (TakesValue(arg)) {
            if (i + 1 == args.size()) {
                Refuse(why, std::string(arg) + " wants a value");
                return ParseResult::Error;
            }
            // The next word is taken whatever it looks like, so "--name --help" names the module
            // "--help". Advancing i keeps the loop from reading the value as an option.
            value = args[++i];
        } else {
            Refuse(why, "unknown option " + std::string(arg));
            return ParseResult::Error;
        }
        if (!Apply(option, value, parsed, why)) return ParseResult::Error;
    }
    options = std::move(parsed);
    return ParseResult::Run;
}

// The loop runs on after a match, so with name:A followed by name:B the result is B.
std::string ReportedName(const Options &options) {
    std::string name = options.name;
    for (const FaultRule &f : options.faults)
        if (f.kind == FaultKind::Name) name = f.name;
    return name;
}

// The limits quoted here, such as 0..127 and 31 bytes, are plain text and must be changed together
// with the checks in Apply.
std::string UsageText() {
    std::string text =
        "usage: qarn_emulator [options]\n"
        "The emulated module and its driver, answering on the device object OrvDevUsb<slot>.\n"
        "  --dir DIR          device directory (default: $ORVDEV_DIR, else\n"
        "                     $XDG_RUNTIME_DIR/orvdev, else /tmp/orvdev-<uid>)\n"
        "  --slot N           device object number 0..127 (default 0)\n"
        "  --name NAME        module name, at most 31 bytes (default Qarn)\n"
        "  --signal CH:SIGNAL signal on input CH 0..7; SIGNAL is terms joined by '+':\n"
        "                     dc:VOLTS  sine:HZ:VOLTS[:PHASE_DEG]  square:HZ:VOLTS\n"
        "                     triangle:HZ:VOLTS  noise:VOLTS_RMS  dac;  or counter alone\n"
        "  --ttl-in VALUE     digital input lines 0..255 (default 0)\n"
        "  --loopback-ttl     digital inputs follow the outputs\n"
        "  --unpaced          serve reads at once instead of on the module's clock\n"
        "  --fault FAULT      KIND:TARGET[:MS][,after=N][,times=K], KIND refuse, stall,\n"
        "                     short or late (late needs MS); TARGET read, write, ctl,\n"
        "                     pipe-reset, name, get-pars, fill-pars, start, stop, sample,\n"
        "                     dac, ttl-in, ttl-out, mem, startstop, softparm, adchan, ttl,\n"
        "                     setdac; or drop[,after=N][,times=K]; or name:NAME\n"
        "  --trace FILE       write a line per request, completion and event to FILE\n"
        "  --help             this text\n"
        "The converter's impairments (none by default), each with the figure a measurement\n"
        "should give; the trace starts with them worked out for the signals given:\n"
        "  --distortion CH:hdN=DBC[,hdN=DBC]...\n"
        "                     harmonics N = 2..5 of every sine term on input CH at DBC (0 or\n"
        "                     below) against the term: HDN reads DBC, THD\n"
        "                     10 log10(sum of 10^(DBC/10)), SFDR minus the largest DBC\n"
        "  --gain-error R:PERCENT\n"
        "                     range R (0..3) reads PERCENT high: amplitudes (1 + PERCENT/100)\n"
        "                     times the input's, |PERCENT| at most 50\n"
        "  --offset-error R:LSB\n"
        "                     range R adds LSB codes before rounding: the offset reads LSB\n"
        "  --dnl CODE:LSB     code CODE (-2047..2046) is 1 + LSB wide (LSB -1..10), the codes\n"
        "                     above shifted by LSB: the DNL of CODE reads LSB, INL steps by it\n"
        "  --missing-code CODE\n"
        "                     --dnl CODE:-1: CODE never appears\n"
        "  --jitter PS        sampling instants scattered by PS ps rms (0..1000000): a tone\n"
        "                     of f Hz alone reads SNR -20 log10(2 pi f PS 1e-12) dB; with the\n"
        "                     quantisation noise SNRq = 6.02 * 12 + 1.76 + dBFS the SNR reads\n"
        "                     -10 log10(10^(-SNRq/10) + 10^(-SNRj/10))\n"
        "Default signals:\n";
    // These lines come from DefaultSignalText, so the list of defaults need not be kept up by
    // hand.
    for (int c = 0; c < kChannels; ++c)
        text += "  " + std::to_string(c) + "  " + DefaultSignalText(c) + "\n";
    return text;
}

}  // namespace qarn::emu
