/*
 * Joins the module, sampler, stream and pipe into one device and carries out the actions that
 * change them. Actions that affect the stream first advance it to the present, so past time is
 * settled under the old state, and then apply the change. Stream events found on the way go to the
 * trace when it is on.
 */
#include "emulator/device.h"

#include <cinttypes>

namespace qarn::emu {
namespace {

void TraceEvents(Device &device, const StreamEvents &events) {
    if (!device.trace.on()) return;
    if (events.triggered) device.trace.Line("EVENT trigger");
    if (events.lost > 0)
        device.trace.Line("EVENT overflow lost=%" PRIu64 " total=%" PRIu64, events.lost,
                          device.stream.lostTotal());
}

}  // namespace

// Members are initialised in declaration order, so module.dac exists before the sampler receives
// it, and the sampler before the stream does.
Device::Device(const Options &options, Trace &t, std::int64_t epoch)
    : sampler(options.signals, module.dac, epoch, options.impairments),
      stream(sampler, options.unpaced),
      trace(t),
      epochNs(epoch) {
    ResetModule(module, ReportedName(options), options.ttlIn, options.loopbackTtl);
    if (trace.on())
        for (const std::string &line : GroundTruth(options.impairments, options.signals))
            trace.Line("IMPAIRMENT %s", line.c_str());
}

void AdvanceDevice(Device &device, std::int64_t nowNs) {
    TraceEvents(device, device.stream.Advance(nowNs, device.pipe.PendingSamples()));
}

void StartSampling(Device &device, std::int64_t nowNs) {
    // Settles the previous stream up to now before Start replaces it; the second advance brings
    // the new stream to the same instant.
    AdvanceDevice(device, nowNs);
    if (device.trace.on()) device.trace.Line("EVENT start");
    TraceEvents(device, device.stream.Start(device.module.pars, device.module.Inputs(), nowNs));
    AdvanceDevice(device, nowNs);
}

void StopSampling(Device &device, std::int64_t nowNs) {
    // Advancing first lets the traced FIFO peak include the time up to the stop.
    AdvanceDevice(device, nowNs);
    device.stream.Stop();
    if (device.trace.on())
        device.trace.Line("EVENT stop fifo-peak=%" PRIu64, device.stream.fifoPeak());
}

void SetOutputs(Device &device, std::uint16_t lines, std::int64_t nowNs) {
    // The stream must catch up before the outputs change, or earlier time would be judged by the
    // new input levels.
    AdvanceDevice(device, nowNs);
    device.module.outputs = static_cast<std::uint8_t>(lines & 0xFF);
    TraceEvents(device, device.stream.InputsChanged(device.module.Inputs(), nowNs));
}

void SetDac(Device &device, std::int16_t code, std::int64_t nowNs) {
    device.module.dacCode = code;
    // No advance is needed here: the history still gives the old voltage for instants before
    // nowNs.
    device.module.dac.Set(nowNs, DacVolts(code));
}

std::int16_t SampleNow(const Device &device, std::uint16_t word, std::int64_t nowNs) {
    // The key counts ticks from the device's epoch, while the sampler and stream take the absolute
    // time.
    auto key = static_cast<std::uint64_t>(TicksAtNs(nowNs - device.epochNs));
    return device.sampler.Code(word, static_cast<double>(nowNs), device.stream.FrameAt(nowNs), key);
}

}  // namespace qarn::emu
