// The device context: the module, its converter, its stream and IN pipe, and the
// actions that several requests share. Every time is monotonic nanoseconds.
#pragma once

#include <cstdint>

#include "emulator/in_pipe.h"
#include "emulator/module.h"
#include "emulator/options.h"
#include "emulator/sampler.h"
#include "emulator/stream.h"
#include "emulator/trace.h"

namespace qarn::emu {

struct Device {
    Device(const Options &options, Trace &trace, std::int64_t epochNs);
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    Module module;
    Sampler sampler;
    Stream stream;
    InPipe pipe;
    Trace &trace;
    std::int64_t epochNs;
};

// Start conditions and overflow up to now; call before anything looks at the stream.
void AdvanceDevice(Device &device, std::int64_t nowNs);
// Arms a new stream with the block in force.
void StartSampling(Device &device, std::int64_t nowNs);
void StopSampling(Device &device, std::int64_t nowNs);
// Only lines 0..7 exist.
void SetOutputs(Device &device, std::uint16_t lines, std::int64_t nowNs);
void SetDac(Device &device, std::int16_t code, std::int64_t nowNs);
// A single sample: the channel's value now, through its range.
std::int16_t SampleNow(const Device &device, std::uint16_t word, std::int64_t nowNs);

}  // namespace qarn::emu
