// acquire: configure the module as the program does (read, fill, read back), stream
// the frames, and keep them in a data file with its metadata beside it.
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/acquisition.h"
#include "cli/commands.h"
#include "cli/module_link.h"
#include "formats/capacities.h"
#include "formats/data_file_write.h"

namespace qarn::cli {

// Checks the options before it opens the module, so a usage error returns kExitUsage without
// touching the device, and any later failure returns kExitFailed.
int AcquireCommand(const Arguments &args) {
    std::string error;
    Plan plan;
    int slot = -1;
    std::vector<std::string> allowed = kRunOptions;
    allowed.push_back("--out");
    // The checks run left to right and stop at the first failure, so error holds that check's
    // message.
    if (!CheckShape(args, allowed, 0, error) || !SlotOption(args, slot, error) ||
        !ParsePlan(args, "acquire", kDataDoubleCapacity, kDataCapacity, plan, error))
        return Complain(kExitUsage, error);
    if (!args.options.count("--out")) return Complain(kExitUsage, "acquire needs --out");
    const std::string out = args.options.at("--out");

    OpenModule module;
    if (!module.Open(slot, error)) return Complain(kExitFailed, error);
    ADC_PARS_QARN pars{};
    if (!ConfigureRun(module.get(), plan, pars, error)) return Complain(kExitFailed, error);
    std::printf("%s\n", RateLine(pars).c_str());
    // Streaming can take long, and without the flush a redirected stdout would hold the rate line
    // back until the end.
    std::fflush(stdout);
    std::vector<std::int16_t> codes;
    if (!StreamRun(module.get(), plan, pars, codes, error)) return Complain(kExitFailed, error);

    const DataBlockHeader block = BlockOf(plan);
    int failure = 0;
    bool opening = false;
    // codes is padded to whole stream blocks, so the count of valid samples comes from block
    // (points x channels), not from the vector's size.
    if (!WriteDataFile(out.c_str(), block, codes.data(), &failure, &opening))
        return Complain(kExitFailed, (opening ? "cannot create a file beside " : "cannot write ") +
                                         out + ": " + std::strerror(failure));
    // The data file is already complete here and is kept if the metadata fails, so the message
    // names both.
    if (!WriteDataMetaFile(out.c_str(), MetaOfRun(module.get(), pars), block, &failure))
        return Complain(kExitFailed, out + " written, but not its metadata " + DataMetaPath(out) +
                                         ": " + std::strerror(failure));
    std::printf("%ld points x %d channels written to %s\n", plan.points, plan.nch, out.c_str());
    return kExitOk;
}

}  // namespace qarn::cli
