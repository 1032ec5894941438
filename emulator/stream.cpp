/*
 * Runs a sampling stream on two counts: owed_, the samples produced since the trigger, and
 * delivered_, the position up to which they were read or dropped. Start arms the stream, and
 * Trigger sets it running once the condition is met. Advance then raises owed_ from elapsed time
 * and accounts for overflow, and Take computes the codes at the position delivered_ gives.
 * Available, FifoFill and TakeLoss work from the owed_ of the last Advance, so a paced stream must
 * be advanced before they are asked.
 */
#include "emulator/stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "devlink/little_endian.h"
#include "emulator/adc_adjust.h"

namespace qarn::emu {
namespace {

constexpr std::int64_t kCheckEveryNs = 1'000'000;
// A loop pass that fell far behind catches up over several passes.
constexpr int kMaxChecksPerPass = 100'000;

// The counter's codes over one period, little-endian, made once.
const std::uint8_t *CounterPeriod() {
    static const auto period = [] {
        std::array<std::uint8_t, 2 * kCounterPeriod> bytes{};
        for (std::uint64_t f = 0; f < kCounterPeriod; ++f)
            PutLe16(bytes.data() + 2 * f, CounterCode(f));
        return bytes;
    }();
    return period.data();
}

// A tick lasts 125/3 ns, so 24 ticks make 1000 ns. The result is a double because a single tick is
// not a whole number of nanoseconds.
double NsOf(std::int64_t originNs, std::int64_t tick) {
    return static_cast<double>(originNs) + static_cast<double>(tick) * (125.0 / 3.0);
}

}  // namespace

StreamEvents Stream::Start(const ADC_PARS_QARN &pars, std::uint8_t inputs, std::int64_t nowNs) {
    grid_ = GridOf(pars);
    allCounters_ = grid_.entries > 0;
    // The tables hold 128 entries, so grid_.entries must not exceed that. Whether an entry is a
    // counter is fixed here until the next Start.
    for (std::size_t k = 0; k < grid_.entries; ++k) {
        table_[k] = pars.ControlTable[k];
        counter_[k] = sampler_.IsCounter(ChannelOf(table_[k]));
        allCounters_ = allCounters_ && counter_[k];
    }
    condition_ = pars.InputMode;
    digital_ = DigitalConditionOf(pars);
    analog_ = AnalogConditionOf(pars);
    previous_.reset();
    nextCheck_ = 0;
    originNs_ = nowNs;
    startTick_ = 0;
    owed_ = delivered_ = lostTotal_ = fifoPeak_ = unreported_ = 0;
    state_ = StreamState::Armed;
    StreamEvents events;
    if (condition_ == 0) {
        // An immediate start is not flagged in events; only a condition that was met is.
        Trigger(0);
    } else if (condition_ == 1) {
        if (digital_.Met(inputs)) {
            Trigger(0);
            events.triggered = true;
        }
    } else {
        events.triggered = ScanAnalog(nowNs);
    }
    return events;
}

// A stop ends the stream: what was not read by then is dropped, so a read queued
// before the next start can only get samples of that next stream.
void Stream::Stop() {
    // Equal counts leave nothing available. lostTotal_ and fifoPeak_ survive until the next Start.
    if (state_ == StreamState::Running || state_ == StreamState::Stopped) delivered_ = owed_;
    else owed_ = delivered_ = 0;
    unreported_ = 0;
    state_ = StreamState::Stopped;
}

StreamEvents Stream::InputsChanged(std::uint8_t inputs, std::int64_t nowNs) {
    StreamEvents events;
    if (state_ == StreamState::Armed && condition_ == 1 && digital_.Met(inputs)) {
        // Frame 0 becomes the instant the lines changed. ScanAnalog instead keeps the arming
        // origin and moves startTick_.
        originNs_ = nowNs;
        Trigger(0);
        events.triggered = true;
    }
    return events;
}

StreamEvents Stream::Advance(std::int64_t nowNs, std::uint64_t pendingReadSamples) {
    StreamEvents events;
    if (state_ == StreamState::Armed && condition_ == 3) events.triggered = ScanAnalog(nowNs);
    // Tested after the scan, so a stream triggered in this pass gets its samples in the same pass.
    if (state_ == StreamState::Running && !unpaced_) {
        owed_ = grid_.OwedAt(TicksAtNs(nowNs - originNs_) - startTick_);
        events.lost =
            SkipOverflow(owed_, delivered_, kFifoSamples + pendingReadSamples, grid_.entries);
        lostTotal_ += events.lost;
        fifoPeak_ = std::max(fifoPeak_, FifoFill(pendingReadSamples));
        unreported_ += events.lost;
    }
    return events;
}

// What the host asked to discard is no loss to report.
void Stream::ClearFifo() {
    delivered_ = std::max(delivered_, owed_);
    unreported_ = 0;
}

Stream::LossReport Stream::TakeLoss() {
    LossReport report;
    const std::uint64_t n = grid_.entries;
    // Only whole frames go, which keeps delivered_ % n and so the table entry the next read begins
    // with. With 4 entries and 10 samples held, 8 are flushed and 2 stay.
    if (owed_ > delivered_ && n > 0) report.flushed = (owed_ - delivered_) / n * n;
    delivered_ += report.flushed;
    // Advance has already added the unreported part to the total, so only the flushed samples are
    // added here.
    lostTotal_ += report.flushed;
    report.lost = unreported_ + report.flushed;
    unreported_ = 0;
    return report;
}

std::uint64_t Stream::Available() const {
    if (state_ == StreamState::Running && unpaced_)
        return std::numeric_limits<std::uint64_t>::max();
    if (state_ == StreamState::Running || state_ == StreamState::Stopped) return owed_ - delivered_;
    return 0;
}

std::uint64_t Stream::FifoFill(std::uint64_t pendingReadSamples) const {
    if (unpaced_ || (state_ != StreamState::Running && state_ != StreamState::Stopped)) return 0;
    const std::uint64_t held = owed_ - delivered_;
    return held > pendingReadSamples ? held - pendingReadSamples : 0;
}

// Every entry a counter: a code per frame and nothing to compute, so that a benchmark of
// the link measures the link rather than the sampler.
void Stream::TakeCounters(std::uint64_t count, std::uint8_t *out) {
    const std::uint64_t n = grid_.entries;
    std::uint64_t frame = delivered_ / n;
    std::uint64_t k = delivered_ % n;
    std::uint64_t i = 0;
    if (n == 1) {
        // One entry: whole stretches of the counter's period, copied.
        const std::uint8_t *period = CounterPeriod();
        // Only the first run may start inside the period: from frame 4000, 200 samples are copied
        // as 96 and then 104.
        for (std::uint64_t at = frame % kCounterPeriod; i < count; at = 0) {
            const std::uint64_t run = std::min(count - i, kCounterPeriod - at);
            std::memcpy(out + 2 * i, period + 2 * at, 2 * run);
            i += run;
        }
    } else {
        for (; i < count; ++i) {
            PutLe16(out + 2 * i, CounterCode(frame));
            if (++k == n) {
                k = 0;
                ++frame;
            }
        }
    }
    delivered_ += count;
    owed_ = std::max(owed_, delivered_);
}

// The count is not checked against Available, and out must hold 2 * count bytes. Codes are
// computed for their conversion instants, however late the read comes.
void Stream::Take(std::uint64_t count, std::uint8_t *out) {
    if (allCounters_) return TakeCounters(count, out);
    const std::uint64_t n = grid_.entries;
    const std::int64_t frameTicks = grid_.FrameTicks();
    // The position follows from delivered_ alone: with 4 entries, 10 delivered samples mean frame
    // 2, entry 2.
    std::uint64_t frame = delivered_ / n;
    std::uint64_t k = delivered_ % n;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::int16_t code;
        if (counter_[k]) {
            code = CounterCode(frame);
        } else {
            auto tick = static_cast<std::int64_t>(frame) * frameTicks +
                        static_cast<std::int64_t>(k) * grid_.divider;
            // The instant includes startTick_, while the frame and the last argument count from
            // the stream's own frame 0.
            code = sampler_.Code(table_[k], NsOf(originNs_, startTick_ + tick), frame,
                                 static_cast<std::uint64_t>(tick));
        }
        PutLe16(out + 2 * i, code);
        if (++k == n) {
            k = 0;
            ++frame;
        }
    }
    delivered_ += count;
    owed_ = std::max(owed_, delivered_);  // unpaced streams owe what they gave
}

std::optional<std::int64_t> Stream::DueNs(std::uint64_t count) const {
    if (state_ != StreamState::Running || unpaced_ || count == 0) return std::nullopt;
    // The last sample wanted decides: with 10 delivered and 5 asked for, that is sample 14.
    std::int64_t tick = startTick_ + grid_.SampleTick(delivered_ + count - 1);
    return originNs_ + NsAtTick(tick);
}

std::optional<std::int64_t> Stream::NextCheckNs(std::int64_t nowNs) const {
    if (state_ != StreamState::Armed || condition_ != 3) return std::nullopt;
    std::int64_t next =
        originNs_ + NsAtTick(static_cast<std::int64_t>(nextCheck_) * grid_.FrameTicks());
    // Waiting at least 1 ms batches the checks of fast grids. No frame is missed, since ScanAnalog
    // works through all those due.
    return std::max(next, nowNs + kCheckEveryNs);
}

std::uint64_t Stream::FrameAt(std::int64_t nowNs) const {
    if (state_ != StreamState::Running) return 0;
    std::int64_t tick = TicksAtNs(nowNs - originNs_) - startTick_;
    return tick < 0 ? 0 : static_cast<std::uint64_t>(tick / grid_.FrameTicks());
}

void Stream::Trigger(std::int64_t startTick) {
    state_ = StreamState::Running;
    startTick_ = startTick;
    owed_ = delivered_ = 0;
}

bool Stream::ScanAnalog(std::int64_t nowNs) {
    const std::int64_t frameTicks = grid_.FrameTicks();
    const std::int64_t nowTick = TicksAtNs(nowNs - originNs_);
    for (int i = 0; i < kMaxChecksPerPass; ++i) {
        const std::int64_t tick = static_cast<std::int64_t>(nextCheck_) * frameTicks;
        if (tick > nowTick) break;
        std::int16_t code = sampler_.Code(analog_.word, NsOf(originNs_, tick), nextCheck_,
                                          static_cast<std::uint64_t>(tick));
        if (analog_.Met(previous_, code)) {
            // The stream starts at the frame that met the condition, not at the time of this scan,
            // so a late pass loses no samples from its start.
            Trigger(tick);
            return true;
        }
        // Stored after the test, because a crossing needs the code of the frame before. nextCheck_
        // lets the next pass resume here.
        previous_ = code;
        ++nextCheck_;
    }
    return false;
}

}  // namespace qarn::emu
