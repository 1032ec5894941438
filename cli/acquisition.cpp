/*
 * Turns command-line options into a checked plan, sets the module up from it, streams the samples
 * and describes the run for the data file. ParsePlan fills the Plan that the configuring,
 * streaming and header steps read. ConfigureRun has to come before StreamRun, which takes its
 * frame rate from the parameters read back from the module. Steps that can fail return false and
 * leave the reason in error.
 */
#include "cli/acquisition.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "cli/module_link.h"
#include "cli/stream.h"

namespace qarn::cli {
namespace {

// What acquire writes into the header's rate setting; the real rates go to the metadata.
constexpr std::int32_t kDataRateSetting = 1000;

}  // namespace

// Reads the current block first, so fields not set here keep the module's values. The second read
// replaces the requested rates in pars with those the module reports.
bool ConfigureRun(QarnModuleInterface *module, const Plan &plan, ADC_PARS_QARN &pars,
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
    // The channel sits in the low six bits and the gain above them: channel 3 with gain 2 gives 3
    // + 128 = 131. The entries written must number plan.nch, which ParsePlan ensures.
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
    // NaN and infinity both pass a plain "<= 0" test, hence isfinite; StreamRun multiplies this
    // rate.
    if (pars.ChannelsQuantity != plan.nch || !std::isfinite(pars.KadrRate) || pars.KadrRate <= 0) {
        error = "the module did not take the channel set";
        return false;
    }
    return true;
}

const std::vector<std::string> kRunOptions = {"--slot", "--channels", "--ranges",
                                              "--rate", "--delay",    "--points"};

// The plan must arrive with no channel marked, since the marks also detect duplicates. After a
// failure it may be partly filled.
bool ParsePlan(const Arguments &args, const std::string &command, long maxPoints, long maxSamples,
               Plan &plan, std::string &error) {
    for (const char *needed : {"--channels", "--rate", "--points"}) {
        if (!args.options.count(needed)) {
            error = command + " needs " + needed;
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
    // Ranges pair with channels by position in the list: channels 5 and 2 with ranges 1 and 3 set
    // gain[5] = 1 and gain[2] = 3.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (plan.chanOn[channels[i]]) {
            error = "channel " + std::to_string(channels[i]) + " given twice";
            return false;
        }
        plan.chanOn[channels[i]] = 1;
        plan.gain[channels[i]] = int(ranges[i]);
    }
    plan.nch = int(channels.size());
    if (!ParseInteger(args.options.at("--points"), 1, maxPoints, "points", plan.points, error) ||
        !ParsePositive(args.options.at("--rate"), "rate", plan.rate, error))
        return false;
    if (args.options.count("--delay") &&
        !ParseNonNegative(args.options.at("--delay"), "delay", plan.delay, error))
        return false;
    // Duplicates are refused above, so nch is at most 8 and the product at most 8 x maxPoints.
    if (plan.points * plan.nch > maxSamples) {
        error = "points x channels must not exceed " + std::to_string(maxSamples);
        return false;
    }
    return true;
}

bool StreamRun(QarnModuleInterface *module, const Plan &plan, const ADC_PARS_QARN &pars,
               std::vector<std::int16_t> &codes, std::string &error) {
    const std::size_t samples = std::size_t(plan.points) * std::size_t(plan.nch);
    // Rounds up, as only whole blocks are streamed: one sample more than a block takes two. The
    // tail past the plan's samples stays in codes.
    const std::size_t blocks = (samples + kBlockSamples - 1) / kBlockSamples;
    codes.assign(blocks * kBlockSamples, 0);
    // Frame rate times channels gives the sample rate over all channels, in kHz.
    return StreamBlocks(module, codes.data(), blocks, pars.KadrRate * plan.nch, error);
}

std::string RateLine(const ADC_PARS_QARN &pars) {
    char text[128];
    std::snprintf(text, sizeof text, "Rate=%.2fkHz (Fadc=%.2fkHz, delay=%.3f ms)", pars.KadrRate,
                  pars.AdcRate, pars.InterKadrDelay);
    return text;
}

DataBlockHeader BlockOf(const Plan &plan) {
    DataBlockHeader block;
    block.on = 1;
    block.channels = plan.nch;
    block.points = static_cast<int>(plan.points);
    block.rate = kDataRateSetting;
    for (int ch = 0; ch < 8; ++ch) {
        block.channelOn[ch] = plan.chanOn[ch];
        // A channel that is off gets gain 0 whatever the plan holds.
        block.gain[ch] = plan.chanOn[ch] ? plan.gain[ch] : 0;
    }
    return block;
}

DataFileMeta MetaOfRun(QarnModuleInterface *module, const ADC_PARS_QARN &pars) {
    DataFileMeta meta = MetaOfParameters(pars);
    char name[32] = {};
    // The name is optional: if it cannot be read, the metadata is still returned. The forced
    // terminator keeps the string inside the array.
    if (WQarnGetModuleName(module, name)) {
        name[31] = '\0';
        meta.module = name;
    }
    // This is the time of the call, which acquire makes after streaming, not the start of the run.
    meta.acquiredAt = UtcTimestamp(std::time(nullptr));
    meta.program = std::string("qarn_cli ") + QARN_VERSION;
    return meta;
}

}  // namespace qarn::cli
