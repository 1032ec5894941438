// measure: the measurement table of every channel of a run, taken from a module as
// acquire takes it or from a data file with the metadata beside it; with --limits, a
// check that passes (exit 0) or fails (exit 1), for scripted acceptance of a module.
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/acquisition.h"
#include "cli/commands.h"
#include "cli/measure_report.h"
#include "cli/module_link.h"
#include "devlink/module_facts.h"
#include "formats/capacities.h"
#include "formats/file_error.h"
#include "formats/file_read.h"

namespace qarn::cli {
namespace {

// A record as long as the measurement library transforms; the program's buffers do not
// bind here.
constexpr long kMaxPoints = 1000000;
// Eight channels at full length, 8000000 codes, so this bound adds nothing to the one on points.
constexpr long kMaxSamples = 8 * kMaxPoints;

// What is asked for beyond the run itself. An empty `in` is what sends the command to the module,
// where TakeFromModule reads the run's options from the arguments.
struct Request {
    std::string in;           // a data file, or empty for a module run
    double frameRateKhz = 0;  // given for a file whose metadata lacks it
    int channel = -1;         // -1: every channel of the block
    bool json = false;
    std::vector<Limit> limits;
    std::string limitsFile;
};

// The block, its codes and how it was taken.
struct Record {
    DataBlockHeader block;
    // Frame by frame: with nch channels on, the code of frame i in column k is codes[i * nch + k].
    std::vector<std::int16_t> codes;
    MeasureSource source;
};

// --in shuts out every run option, --slot among them, and --frame-rate needs --in. The limits file
// is read here too, so a faulty one ends in a usage error before a module or a data file is
// opened.
bool ParseRequest(const Arguments &args, Request &r, std::string &error) {
    std::vector<std::string> allowed = kRunOptions;
    allowed.insert(allowed.end(),
                   {"--in", "--frame-rate", "--channel", "--json", "--per-code", "--limits"});
    if (!CheckShape(args, allowed, 0, error)) return false;
    const auto &o = args.options;
    if (o.count("--in")) {
        r.in = o.at("--in");
        for (const std::string &run : kRunOptions)
            if (o.count(run)) {
                error = "measure takes either --in or a run (" + run + "), not both";
                return false;
            }
        if (o.count("--frame-rate") &&
            !ParsePositive(o.at("--frame-rate"), "frame rate", r.frameRateKhz, error))
            return false;
    } else if (o.count("--frame-rate")) {
        error = "--frame-rate is for a data file (--in)";
        return false;
    }
    if (o.count("--channel")) {
        long c = 0;
        if (!ParseInteger(o.at("--channel"), 0, 7, "channel", c, error)) return false;
        r.channel = static_cast<int>(c);
    }
    r.json = o.count("--json") != 0;
    if (o.count("--limits")) {
        r.limitsFile = o.at("--limits");
        if (!ReadLimits(r.limitsFile, r.limits, error)) return false;
    }
    return true;
}

// kNotRegularFile gets its own words, since strerror knows errno values only.
std::string FileReason(int error) {
    return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

bool ReadDataFile(const Request &r, Record &record, std::string &error) {
    int why = 0;
    const int fd = OpenForReading(r.in.c_str(), &why);
    if (fd < 0) {
        error = "cannot read " + r.in + ": " + FileReason(why);
        return false;
    }
    // Room for the header, kDataCapacity codes of two bytes, and one byte more, so that a longer
    // file does not look like one of exactly the full size.
    std::vector<unsigned char> bytes(kDataHeaderBytes + 2 * std::size_t{kDataCapacity} + 1);
    const long long got = ReadUpTo(fd, bytes.data(), bytes.size(), &why);
    CloseFile(fd);
    if (got < 0) {
        error = "cannot read " + r.in + ": " + FileReason(why);
        return false;
    }
    // The number of codes is known only after parsing, so the buffer has the full capacity.
    // Measure goes by the block's points and channels, not by the size of this vector.
    record.codes.assign(kDataCapacity, 0);
    if (!ParseDataFile(bytes.data(), static_cast<std::size_t>(got), record.block,
                       record.codes.data(), record.codes.size())) {
        error = r.in + " is no data file of the program (or is cut short)";
        return false;
    }
    record.source.file = r.in;
    std::string reason;
    // Absent or refused metadata is no failure in itself: the reason is kept for the message
    // below, and --frame-rate can still supply what is missing.
    switch (ReadDataMetaFile(r.in.c_str(), record.block, record.source.meta, reason)) {
        case DataMetaRead::kRead:
            break;
        case DataMetaRead::kAbsent:
            reason = "there is none";
            break;
        case DataMetaRead::kRefused:
            reason = "refused: " + reason;
            break;
    }
    // Comes after the metadata is read, so a rate on the command line wins over the one in the
    // file. Zero means that none was given, as the option takes positive values only.
    if (r.frameRateKhz > 0) record.source.meta.frameRateKhz = r.frameRateKhz;
    // Without a rate the record cannot be measured, as every channel needs its rateHz. An empty
    // reason means the metadata was read but holds no rate.
    if (!record.source.meta.frameRateKhz) {
        error = "the rate " + r.in + " was taken at is unknown: its metadata " +
                DataMetaPath(r.in) + " " + (reason.empty() ? "does not say" : reason) +
                "; give --frame-rate KHZ";
        return false;
    }
    return true;
}

bool TakeFromModule(const Arguments &args, const Request &r, Record &record, std::string &error,
                    int &exitCode) {
    Plan plan;
    int slot = -1;
    // Set ahead of each stage, so that a plain return false carries the right code: usage while
    // the options are checked, failure once the module is involved.
    exitCode = kExitUsage;
    if (!SlotOption(args, slot, error) ||
        !ParsePlan(args, "measure", kMaxPoints, kMaxSamples, plan, error))
        return false;
    // Checked against the plan before the module is opened, so a wrong --channel costs no run.
    if (r.channel >= 0 && !plan.chanOn[r.channel]) {
        error = "channel " + std::to_string(r.channel) + " is not among --channels";
        return false;
    }
    exitCode = kExitFailed;
    OpenModule module;
    if (!module.Open(slot, error)) return false;
    ADC_PARS_QARN pars{};
    if (!ConfigureRun(module.get(), plan, pars, error)) return false;
    // Flushed so that the rate is visible while the frames stream in. With --json it is left out,
    // because standard output must then hold the document alone.
    if (!r.json) {
        std::printf("%s\n", RateLine(pars).c_str());
        std::fflush(stdout);
    }
    if (!StreamRun(module.get(), plan, pars, record.codes, error)) return false;
    record.block = BlockOf(plan);
    record.source.meta = MetaOfRun(module.get(), pars);
    // The reports name the module from the source and not from its metadata, so the name is copied
    // across.
    record.source.module = record.source.meta.module;
    record.source.slot = module.slot();
    return true;
}

// Picks each channel's codes out of the frames and measures them as one record; `only` is a
// channel number, or -1 for all that are on. Channels that are off have no column. With channels 1
// and 4 on, nch is 2 and channel 4 is column 1, so its values are codes[1], codes[3], codes[5] and
// so on.
std::vector<ChannelMeasurement> Measure(const Record &record, int only) {
    std::vector<ChannelMeasurement> out;
    const DataBlockHeader &b = record.block;
    const std::size_t points = static_cast<std::size_t>(b.points);
    const std::size_t nch = static_cast<std::size_t>(b.channels);
    std::vector<double> x(points);
    std::size_t column = 0;
    for (int ch = 0; ch < 8; ++ch) {
        if (b.channelOn[ch] == 0) continue;
        if (only < 0 || only == ch) {
            for (std::size_t i = 0; i < points; ++i) x[i] = record.codes[i * nch + column];
            ChannelMeasurement c;
            c.channel = ch;
            // The two low bits give an index from 0 to 3, so the table lookup stays in bounds
            // whatever the block's gain holds.
            c.rangeIndex = b.gain[ch] & 3;
            c.points = b.points;
            // Every channel has one code in each frame, so the frame rate is the channel's own
            // sample rate: 50 kHz gives 50000 Hz. ReadDataFile lets no record through without it.
            c.rateHz = *record.source.meta.frameRateKhz * 1000.0;
            c.scale = measure::Scale{kRangeVolts[static_cast<std::size_t>(c.rangeIndex)],
                                     measure::Unit::kCodes};
            c.m = measure::MeasureRecord(x.data(), b.points, c.rateHz, c.scale);
            out.push_back(std::move(c));
        }
        // Counted for a channel passed over by `only` as well, or the channels after it would be
        // read from the wrong column.
        ++column;
    }
    return out;
}

}  // namespace

int MeasureCommand(const Arguments &args) {
    std::string error;
    Request request;
    if (!ParseRequest(args, request, error)) return Complain(kExitUsage, error);

    Record record;
    if (request.in.empty()) {
        int code = kExitFailed;
        if (!TakeFromModule(args, request, record, error, code)) return Complain(code, error);
    } else if (!ReadDataFile(request, record, error)) {
        return Complain(kExitFailed, error);
    }
    // TakeFromModule has already held the channel against the plan, so this message speaks of the
    // file.
    if (request.channel >= 0 && record.block.channelOn[request.channel] == 0)
        return Complain(kExitFailed,
                        "channel " + std::to_string(request.channel) + " is not in " + request.in);

    MeasureReport report;
    report.source = record.source;
    report.channels = Measure(record, request.channel);
    report.perCode = args.options.count("--per-code") != 0;
    report.limitsFile = request.limitsFile;
    // Every measured channel meets every limit: 2 channels and 3 limits give 6 checks. The checks
    // point into request.limits, which stays unchanged until the report is written.
    for (const ChannelMeasurement &c : report.channels)
        for (const Limit &limit : request.limits)
            report.checks.push_back(CheckLimit(limit, c.channel, c.m, c.scale));
    const std::string text = request.json ? JsonReport(report) : TextReport(report);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Without --limits there are no checks and the report passes, so the exit code is then 0 even
    // if some figures have no value.
    return report.Passed() ? kExitOk : kExitFailed;
}

}  // namespace qarn::cli
