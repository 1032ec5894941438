// A run as acquire and measure take it from the command line: channels, ranges, rate,
// delay and points; the module configured as the program does it (read, fill, read
// back) and the frames streamed in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "formats/data_format.h"
#include "formats/data_meta.h"
#include "wrapper/qarn_wrapper.h"

namespace qarn::cli {

// The options that describe a run, --slot among them.
extern const std::vector<std::string> kRunOptions;

struct Plan {
    int chanOn[8] = {};
    int gain[8] = {};
    int nch = 0;
    long points = 0;
    double rate = 0;   // kHz asked for
    double delay = 0;  // ms between frames
};

// `command` names the command in the messages ("acquire needs --rate").
bool ParsePlan(const Arguments &args, const std::string &command, long maxPoints, long maxSamples,
               Plan &plan, std::string &error);

// Read, fill, read back: `pars` is then the block the module will run.
bool ConfigureRun(QarnModuleInterface *module, const Plan &plan, ADC_PARS_QARN &pars,
                  std::string &error);
// Streams the plan's frames into `codes` (frames of nch codes, in whole blocks; the first
// points x nch are the run's).
bool StreamRun(QarnModuleInterface *module, const Plan &plan, const ADC_PARS_QARN &pars,
               std::vector<std::int16_t> &codes, std::string &error);

// "Rate=50.00kHz (Fadc=100.00kHz, delay=0.000 ms)", as the program shows it.
std::string RateLine(const ADC_PARS_QARN &pars);

// The data block of a run: what the program's data file holds.
DataBlockHeader BlockOf(const Plan &plan);

// How the run was taken, for the metadata beside its data file.
DataFileMeta MetaOfRun(QarnModuleInterface *module, const ADC_PARS_QARN &pars);

}  // namespace qarn::cli
