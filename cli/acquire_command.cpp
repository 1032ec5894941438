// acquire: configure the module as the program does (read, fill, read back), stream
// the frames, and keep them in a data file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/commands.h"
#include "cli/module_link.h"
#include "cli/stream.h"
#include "formats/capacities.h"
#include "formats/data_file_write.h"

namespace qarn::cli {
namespace {

constexpr long kMaxPoints = kDataDoubleCapacity;  // what the program can load
constexpr long kMaxSamples = kDataCapacity;
constexpr std::int32_t kDataRateSetting = 1000;

struct Plan {
    int chanOn[8] = {};
    int gain[8] = {};
    int nch = 0;
    long points = 0;
    double rate = 0;   // kHz asked for
    double delay = 0;  // ms between frames
    std::string out;
};

bool ParsePlan(const Arguments &args, Plan &plan, std::string &error) {
    for (const char *needed : {"--channels", "--rate", "--points", "--out"}) {
        if (!args.options.count(needed)) {
            error = std::string("acquire needs ") + needed;
            return false;
        }
    }
    std::vector<long> channels;
    std::vector<long> ranges;
    if (!ParseList(args.options.at("--channels"), 0, 7, "channel", channels, error)) return false;
    if (args.options.count("--ranges")) {
        if (!ParseList(args.options.at("--ranges"), 0, 3, "range", ranges, error)) return false;
        if (ranges.size() != channels.size()) {
            error = "give one range for each channel";
            return false;
        }
    } else {
        ranges.assign(channels.size(), 0);
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (plan.chanOn[channels[i]]) {
            error = "channel " + std::to_string(channels[i]) + " given twice";
            return false;
        }
        plan.chanOn[channels[i]] = 1;
        plan.gain[channels[i]] = int(ranges[i]);
    }
    plan.nch = int(channels.size());
    if (!ParseInteger(args.options.at("--points"), 1, kMaxPoints, "points", plan.points, error) ||
        !ParsePositive(args.options.at("--rate"), "rate", plan.rate, error))
        return false;
    if (args.options.count("--delay") &&
        !ParseNonNegative(args.options.at("--delay"), "delay", plan.delay, error))
        return false;
    if (plan.points * plan.nch > kMaxSamples) {
        error = "points x channels must not exceed " + std::to_string(kMaxSamples);
        return false;
    }
    plan.out = args.options.at("--out");
    return true;
}

// Read, fill, read back; the block read back is what the module will do.
bool Configure(QarnModuleInterface *module, const Plan &plan, ADC_PARS_QARN &pars,
               std::string &error) {
    if (!WQarnGET_CUR_ADC_PARS(module, &pars)) {
        error = "cannot read the ADC parameters: " + Reason();
        return false;
    }
    pars.ClkSource = 0;
    pars.EnableClkOutput = 0;
    pars.InputMode = 0;
    pars.ChannelsQuantity = static_cast<WORD>(plan.nch);
    // Ascending channel order, as the program samples them.
    int k = 0;
    for (int ch = 0; ch < 8; ++ch)
        if (plan.chanOn[ch]) pars.ControlTable[k++] = static_cast<WORD>(ch + 64 * plan.gain[ch]);
    pars.AdcRate = plan.rate;
    pars.InterKadrDelay = plan.delay;
    if (!WQarnFILL_ADC_PARS(module, &pars)) {
        error = "the module refused the ADC parameters: " + Reason();
        return false;
    }
    if (!WQarnGET_CUR_ADC_PARS(module, &pars)) {
        error = "cannot read the ADC parameters back: " + Reason();
        return false;
    }
    if (pars.ChannelsQuantity != plan.nch || !std::isfinite(pars.KadrRate) || pars.KadrRate <= 0) {
        error = "the module did not take the channel set";
        return false;
    }
    return true;
}

}  // namespace

int AcquireCommand(const Arguments &args) {
    std::string error;
    Plan plan;
    int slot = -1;
    if (!CheckShape(args, {"--slot", "--channels", "--ranges", "--rate", "--delay", "--points",
                           "--out"},
                    0, error) ||
        !SlotOption(args, slot, error) || !ParsePlan(args, plan, error))
        return Complain(kExitUsage, error);

    OpenModule module;
    if (!module.Open(slot, error)) return Complain(kExitFailed, error);
    ADC_PARS_QARN pars{};
    if (!Configure(module.get(), plan, pars, error)) return Complain(kExitFailed, error);
    std::printf("Rate=%.2fkHz (Fadc=%.2fkHz, delay=%.3f ms)\n", pars.KadrRate, pars.AdcRate,
                pars.InterKadrDelay);
    std::fflush(stdout);

    const std::size_t samples = std::size_t(plan.points) * std::size_t(plan.nch);
    const std::size_t blocks = (samples + kBlockSamples - 1) / kBlockSamples;
    std::vector<std::int16_t> codes(blocks * kBlockSamples);
    if (!StreamBlocks(module.get(), codes.data(), blocks, pars.KadrRate * plan.nch, error))
        return Complain(kExitFailed, error);

    DataBlockHeader block;
    block.on = 1;
    block.channels = plan.nch;
    block.points = static_cast<int>(plan.points);
    block.rate = kDataRateSetting;
    for (int ch = 0; ch < 8; ++ch) {
        block.channelOn[ch] = plan.chanOn[ch];
        block.gain[ch] = plan.chanOn[ch] ? plan.gain[ch] : 0;
    }
    int failure = 0;
    bool opening = false;
    if (!WriteDataFile(plan.out.c_str(), block, codes.data(), &failure, &opening))
        return Complain(kExitFailed, (opening ? "cannot create a file beside " : "cannot write ") +
                                         plan.out + ": " + std::strerror(failure));
    std::printf("%ld points x %d channels written to %s\n", plan.points, plan.nch,
                plan.out.c_str());
    return kExitOk;
}

}  // namespace qarn::cli
