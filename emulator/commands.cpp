/*
 * Answers control requests by looking up the request code in a table of handlers that share one
 * signature. DecodeRequest turns the raw bytes into the record, HandleDeviceRequest finds the
 * handler, and the handler checks its arguments, acts on the Device and returns a ControlResult.
 * Small helpers build the results, so status, byte count and data stay consistent. Actions that
 * touch the stream go through the shared device functions with the caller's time.
 */
#include "emulator/commands.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "devlink/completion_status.h"
#include "devlink/little_endian.h"
#include "emulator/adc_adjust.h"

namespace qarn::emu {
namespace {

// GetAdcPars and FillAdcPars copy the parameter structure byte for byte, which relies on this.
static_assert(std::endian::native == std::endian::little,
              "the blocks travel as they lie in memory");

using Out = std::span<const std::uint8_t>;
using Request = qarn::DeviceRequest;

ControlResult Refused() {
    return {devlink::kStatusInvalidParameter, 0, {}};
}

// The shorter of the two lengths wins: a 2-byte word read into a 1-byte buffer returns its low
// byte and a count of 1. A null source is allowed with size 0, since the copy is then skipped.
ControlResult ToHost(const void *natural, std::size_t size, Out out) {
    ControlResult r;
    r.data.resize(std::min(size, out.size()));
    if (!r.data.empty()) std::memcpy(r.data.data(), natural, r.data.size());
    r.bytes = static_cast<std::uint32_t>(r.data.size());
    return r;
}

// Reports the whole output buffer as consumed, including when the handler took its argument from
// the request and read none of it.
ControlResult Taken(Out out) {
    return {devlink::kStatusSuccess, static_cast<std::uint32_t>(out.size()), {}};
}

ControlResult Word(std::uint16_t value, Out out) {
    std::array<std::uint8_t, 2> bytes{};
    PutLeU16(bytes.data(), value);
    return ToHost(bytes.data(), bytes.size(), out);
}

ControlResult GetArray(Device &d, const Request &r, Out out, std::int64_t) {
    // The sum is formed in size_t, so an address near the top plus a long buffer is refused
    // instead of wrapping round. A range that runs past the end is refused whole, not shortened.
    if (std::size_t{r.Value} + out.size() > d.module.memory.size()) return Refused();
    return ToHost(d.module.memory.data() + r.Value, out.size(), out);
}

ControlResult StartStop(Device &d, const Request &r, Out out, std::int64_t now) {
    if (r.Value == 1) {
        // This start requires parameters loaded earlier by SoftParm; StartAdc has no such
        // condition.
        if (!d.module.softParmLoaded) return Refused();
        StartSampling(d, now);
    } else if (r.Value == 0) {
        StopSampling(d, now);
    } else {
        return Refused();
    }
    return ToHost(nullptr, 0, out);
}

ControlResult SoftParm(Device &d, const Request &, Out out, std::int64_t) {
    if (!LoadSoftParm(d.module, out.data(), out.size(), nullptr)) return Refused();
    return Taken(out);
}

ControlResult Adchan(Device &d, const Request &r, Out out, std::int64_t now) {
    // The high byte is dropped before the check, so 0x01C5 is sampled as 0xC5, channel 5 in range
    // 3. AdcSample passes the full word and refuses it.
    const auto word = static_cast<std::uint16_t>(r.Value & 0xFF);
    if (!ValidChannelWord(word)) return Refused();
    // The cast keeps the bit pattern of a signed sample: -1 travels as FF FF.
    return Word(static_cast<std::uint16_t>(SampleNow(d, word, now)), out);
}

ControlResult Ttl(Device &d, const Request &r, Out out, std::int64_t now) {
    // One request code serves both ways: the direction selects between returning one byte of
    // inputs and setting the outputs from Value.
    if (r.Direction == qarn::kToHost) {
        const std::uint8_t inputs = d.module.Inputs();
        return ToHost(&inputs, 1, out);
    }
    SetOutputs(d, r.Value, now);
    return Taken(out);
}

ControlResult Dac(Device &d, const Request &r, Out out, std::int64_t now) {
    SetDac(d, static_cast<std::int16_t>(r.Value), now);
    return Taken(out);
}

ControlResult GetName(Device &d, const Request &, Out out, std::int64_t) {
    std::array<char, kNameBytes> name{};
    // At most kNameBytes - 1 characters are copied into the zeroed array, so the name always ends
    // in a zero and a longer one is cut.
    std::copy_n(d.module.name.begin(), std::min(d.module.name.size(), name.size() - 1),
                name.begin());
    return ToHost(name.data(), name.size(), out);
}

ControlResult GetAdcPars(Device &d, const Request &, Out out, std::int64_t) {
    return ToHost(&d.module.pars, sizeof d.module.pars, out);
}

ControlResult FillAdcPars(Device &d, const Request &, Out out, std::int64_t) {
    ADC_PARS_QARN asked;
    // The size must match exactly, because the copy below reads a full structure from the buffer.
    // The local copy also avoids relying on the buffer's alignment.
    if (out.size() != sizeof asked) return Refused();
    std::memcpy(&asked, out.data(), sizeof asked);
    // AdjustAdcPars writes its output on success alone, so a refused block leaves the one in force
    // unchanged.
    if (!AdjustAdcPars(asked, d.module.pars, nullptr)) return Refused();
    return Taken(out);
}

ControlResult StartAdc(Device &d, const Request &, Out out, std::int64_t now) {
    StartSampling(d, now);
    return ToHost(nullptr, 0, out);
}

ControlResult StopAdc(Device &d, const Request &, Out out, std::int64_t now) {
    StopSampling(d, now);
    return ToHost(nullptr, 0, out);
}

ControlResult AdcSample(Device &d, const Request &r, Out out, std::int64_t now) {
    if (!ValidChannelWord(r.Value)) return Refused();
    return Word(static_cast<std::uint16_t>(SampleNow(d, r.Value, now)), out);
}

ControlResult DacSample(Device &d, const Request &r, Out out, std::int64_t now) {
    if (r.Index != 0) return Refused();  // one DAC
    SetDac(d, static_cast<std::int16_t>(r.Value), now);
    return ToHost(nullptr, 0, out);
}

ControlResult TtlIn(Device &d, const Request &, Out out, std::int64_t) {
    // The inputs are widened to two bytes here, where Ttl returns one.
    return Word(d.module.Inputs(), out);
}

ControlResult TtlOut(Device &d, const Request &r, Out out, std::int64_t now) {
    SetOutputs(d, r.Value, now);
    return ToHost(nullptr, 0, out);
}

using Handler = ControlResult (*)(Device &, const Request &, Out, std::int64_t);

struct Command {
    std::uint16_t code;
    Handler handler;
};

// The array size must equal the number of entries: a larger one would add entries with code 0 and
// a null handler, which the lookup could call.
constexpr std::array<Command, 15> kCommands = {{
    {qarn::kCmdGetArray, GetArray},
    {qarn::kCmdStartStop, StartStop},
    {qarn::kCmdSoftParm, SoftParm},
    {qarn::kCmdAdchan, Adchan},
    {qarn::kCmdTtl, Ttl},
    {qarn::kCmdDac, Dac},
    {qarn::kCmdGetName, GetName},
    {qarn::kCmdGetAdcPars, GetAdcPars},
    {qarn::kCmdFillAdcPars, FillAdcPars},
    {qarn::kCmdStartAdc, StartAdc},
    {qarn::kCmdStopAdc, StopAdc},
    {qarn::kCmdAdcSample, AdcSample},
    {qarn::kCmdDacSample, DacSample},
    {qarn::kCmdTtlIn, TtlIn},
    {qarn::kCmdTtlOut, TtlOut},
}};

}  // namespace

std::optional<qarn::DeviceRequest> DecodeRequest(std::span<const std::uint8_t> in) {
    if (in.size() != sizeof(qarn::DeviceRequest)) return std::nullopt;
    // Word i lies at byte 2 * i, so the four fields come from offsets 0, 2, 4 and 6 in the order
    // of the record's members.
    auto word = [&](std::size_t i) { return GetLeU16(in.data() + 2 * i); };
    return qarn::DeviceRequest{word(0), word(1), word(2), word(3)};
}

ControlResult HandleDeviceRequest(Device &device, const qarn::DeviceRequest &request, Out out,
                                  std::int64_t nowNs) {
    for (const Command &c : kCommands)
        if (c.code == request.Request) return c.handler(device, request, out, nowNs);
    return {devlink::kStatusNotSupported, 0, {}};
}

}  // namespace qarn::emu
