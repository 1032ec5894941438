// How a data file's block was taken, kept in a small JSON file beside it: "NAME.dat"
// gets "NAME.dat.json". The ".dat" itself keeps its layout byte for byte, so every
// reader of it goes on working, and a block read without its metadata is still a block.
// The layout is in docs/file-formats.md.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "devlink/adc_pars.h"
#include "formats/data_format.h"

// What the "format" member holds; a JSON file without it is no metadata of ours.
constexpr const char *kDataMetaFormat = "qarn_test data file metadata";
constexpr int kDataMetaVersion = 1;
// Far more than any metadata written here; a larger file is refused unread.
constexpr std::size_t kDataMetaMaxBytes = 65536;

enum class StartMode { kUnknown, kNone, kDigital, kAnalog };

// The start condition the module was given, as it was read back.
struct StartConditionMeta {
    StartMode mode = StartMode::kUnknown;
    int ttlMask = 0;      // digital: the input lines looked at
    bool ttlHigh = true;  // digital: every masked line high (false: every one low)
    int channel = 0;      // analogue: the channel compared, 0..7
    int rangeIndex = 0;   //   through this range
    int thresholdCode = 0;
    bool crossing = false;  // a crossing of the threshold (false: a level beyond it)
    bool upward = true;     // above it, or rising through it (false: below, falling)

    bool operator==(const StartConditionMeta &) const = default;
};

// Every member may be unknown: a block loaded from a file without metadata.
struct DataFileMeta {
    std::optional<double> frameRateKhz;  // the rate of each channel, frames per ms
    std::optional<double> adcRateKhz;    // conversions per ms: a frame's entries lie 1/adc apart
    std::optional<double> interFrameDelayMs;
    std::string module;  // the module's name
    StartConditionMeta start;
    std::string acquiredAt;  // when the block was taken, ISO 8601 in UTC
    std::string program;     // what took it: "qarn_test 0.1", "qarn_cli 0.1"

    bool operator==(const DataFileMeta &) const = default;
};

// What a parameter block read back from the module says of the run: the rates, the delay
// and the start condition (an unknown input mode leaves it unknown). The module, the time
// and the program are the caller's to add.
DataFileMeta MetaOfParameters(const ADC_PARS_QARN &readBack);

// "NAME.dat" -> "NAME.dat.json".
std::string DataMetaPath(std::string_view dataPath);

// "2025-03-01T09:30:00Z".
std::string UtcTimestamp(std::time_t when);

// The metadata of `header`'s block; `dataFileName` is the name of its ".dat" (without
// the directory), kept so that a person can pair the files.
std::string EncodeDataMeta(const DataFileMeta &meta, const DataBlockHeader &header,
                           std::string_view dataFileName);

// Takes what `text` says of the block that `header` describes. Refused, with the reason
// in words, when it is no metadata of ours, is damaged, or describes another block (other
// points, channels or ranges); then `meta` is untouched. Members it does not know are
// passed over, members it knows must be well formed.
bool ParseDataMeta(std::string_view text, const DataBlockHeader &header, DataFileMeta &meta,
                   std::string &why);

enum class DataMetaRead {
    kRead,     // meta holds what the file says
    kAbsent,   // there is no metadata file
    kRefused,  // there is one, but it cannot be read or is refused: see why
};

// The metadata beside the data file at `dataPath`, read as a file from outside (regular
// files only, at most kDataMetaMaxBytes).
DataMetaRead ReadDataMetaFile(const char *dataPath, const DataBlockHeader &header,
                              DataFileMeta &meta, std::string &why);

// Writes the metadata beside `dataPath` so that it replaces an older one only whole
// (formats/atomic_file.h). False with the errno of the first failure in *error.
bool WriteDataMetaFile(const char *dataPath, const DataFileMeta &meta,
                       const DataBlockHeader &header, int *error);
