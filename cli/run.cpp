// The command line of qarn_cli: the usage, the table of commands, the complaints.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/escape.h"

namespace qarn::cli {
namespace {

// Printed as it stands, with nothing derived from the code: the ranges, defaults and limits quoted
// here are enforced elsewhere, such as 0..127 in SlotOption, and have to be changed in both
// places.
const char kUsage[] =
    "usage: qarn_cli COMMAND [--slot N] [options]\n"
    "\n"
    "  list                         each slot with a module, and its name\n"
    "  acquire --channels 0,2 [--ranges 0,1] --rate KHZ [--delay MS] --points N --out FILE.dat\n"
    "                               configure, stream N frames, write a data file and its\n"
    "                               metadata FILE.dat.json\n"
    "  measure --channels 0,2 [--ranges 0,1] --rate KHZ [--delay MS] --points N\n"
    "  measure --in FILE.dat [--frame-rate KHZ]\n"
    "          [--channel C] [--json] [--per-code] [--limits LIMITS.json]\n"
    "                               the measurement table of each channel (one with\n"
    "                               --channel), from a run of up to 1000000 points or\n"
    "                               from a data file at the rate its metadata gives;\n"
    "                               --limits: exit 1 unless every figure keeps its\n"
    "                               bounds, e.g. {\"sinad_db\": {\"min\": 70},\n"
    "                               \"offset_volts\": {\"max_abs\": 0.01}}\n"
    "  sample --channel C [--range R]\n"
    "                               one code of channel C (0..7) in range R (0..3)\n"
    "  ttl-in                       the digital inputs\n"
    "  ttl-out MASK                 set the digital outputs (0..0xFF)\n"
    "  dac CODE                     set the DAC (-32768..32767)\n"
    "\n"
    "--slot N picks the module's slot (0..127); by default the first slot with a module.\n"
    "Ranges: 0 = 5.0 V, 1 = 1.6 V, 2 = 0.5 V, 3 = 0.16 V full scale (default 0).\n"
    "acquire: at most 200000 points and 1000000 codes (points x channels).\n"
    "Exit: 0 done, 1 the module failed or is missing (measure: or a limit failed),\n"
    "2 bad arguments.\n";

// Ties a command word to its handler, which gets the split arguments and returns the exit code.
struct Entry {
    const char *name;
    int (*run)(const Arguments &);
};

// Searched from the top, the first match winning, so names must be distinct. A new command needs a
// row here and its lines in kUsage.
const Entry kCommands[] = {
    {"list", ListCommand},       {"acquire", AcquireCommand}, {"measure", MeasureCommand},
    {"sample", SampleCommand},
    {"ttl-in", TtlInCommand},    {"ttl-out", TtlOutCommand},  {"dac", DacCommand},
};

}  // namespace

// Hands back the code it was given, so a caller can report and leave in one return statement.
int Complain(int code, const std::string &message) {
    // Messages carry the user's words and the module's: none may drive the terminal.
    std::fprintf(stderr, "qarn_cli: %s\n", Escaped(message).c_str());
    // The hint goes with usage errors only; the help text would not mend a module that failed.
    if (code == kExitUsage) std::fprintf(stderr, "Try qarn_cli --help.\n");
    return code;
}

int RunCli(int argc, char **argv) {
    Arguments args;
    std::string error;
    // Syntax errors come before help: "--help --rate" ends with "option --rate needs a value".
    if (!SplitArguments(argc, argv, args, error)) return Complain(kExitUsage, error);
    // Help outranks the command, so "acquire --help" prints the usage and no handler runs.
    if (args.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (args.command.empty()) {
        // Without a command the usage is an error message, so it goes to stderr and keeps a
        // script's captured output empty.
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    // Compares the characters, exactly and with case. The options have not been matched to the
    // command yet at this point.
    for (const Entry &entry : kCommands)
        if (args.command == entry.name) return entry.run(args);
    return Complain(kExitUsage, "unknown command \"" + args.command + "\"");
}

}  // namespace qarn::cli
