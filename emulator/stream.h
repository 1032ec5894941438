// The sampling state: armed, waiting for its start condition, producing on the module's
// clock, stopped. Samples are made when a read takes them, for the instants they
// were converted at.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "devlink/adc_pars.h"
#include "emulator/pacing.h"
#include "emulator/sampler.h"
#include "emulator/start_condition.h"

namespace qarn::emu {

enum class StreamState { Idle, Armed, Running, Stopped };

// What a step did, for the trace.
struct StreamEvents {
    bool triggered = false;
    std::uint64_t lost = 0;
};

class Stream {
  public:
    // Unpaced streams produce whatever is asked for at once.
    Stream(const Sampler &sampler, bool unpaced) : sampler_(sampler), unpaced_(unpaced) {}

    // Arms a stream of `pars` (an adjusted block): the FIFO and the frame count start over.
    StreamEvents Start(const ADC_PARS_QARN &pars, std::uint8_t inputs, std::int64_t nowNs);
    // Nothing more is produced; what was produced stays readable.
    void Stop();
    // A digital start condition is checked again on new input lines.
    StreamEvents InputsChanged(std::uint8_t inputs, std::int64_t nowNs);
    // Checks an analogue start condition and accounts overflow up to now. The module
    // holds the FIFO and whatever the queued reads can take.
    StreamEvents Advance(std::int64_t nowNs, std::uint64_t pendingReadSamples);
    void ClearFifo();

    // Samples ready, as of the last Advance.
    std::uint64_t Available() const;
    // Samples the module holds beyond what `pendingReadSamples` of queued reads take, as
    // of the last Advance (0 unpaced: nothing waits there).
    std::uint64_t FifoFill(std::uint64_t pendingReadSamples) const;
    // Writes the next `count` samples, little-endian, and consumes them.
    void Take(std::uint64_t count, std::uint8_t *out);
    // When `count` samples will be ready; none when time alone will not bring them.
    std::optional<std::int64_t> DueNs(std::uint64_t count) const;
    // When a start condition wants checking next; none when nothing waits on time.
    std::optional<std::int64_t> NextCheckNs(std::int64_t nowNs) const;
    // The frame being converted now (0 when not producing), for single samples.
    std::uint64_t FrameAt(std::int64_t nowNs) const;

    StreamState state() const { return state_; }
    std::uint64_t lostTotal() const { return lostTotal_; }
    // The highest FifoFill any Advance of this stream saw.
    std::uint64_t fifoPeak() const { return fifoPeak_; }
    // Samples lost since a read last said so; the next read from the stream reports
    // them instead of taking samples.
    std::uint64_t unreportedLoss() const { return unreported_; }
    // The loss as the read that reports it tells it. Whole frames still in the FIFO go
    // with it: the reads after the report start afresh instead of finding the FIFO
    // still full, as they would one after another while it overflows.
    struct LossReport {
        std::uint64_t lost = 0;     // since the last report, the flushed ones included
        std::uint64_t flushed = 0;  // of those, what the FIFO held at the report
    };
    LossReport TakeLoss();

  private:
    void Trigger(std::int64_t startTick);
    void TakeCounters(std::uint64_t count, std::uint8_t *out);
    bool ScanAnalog(std::int64_t nowNs);

    const Sampler &sampler_;
    const bool unpaced_;
    StreamState state_ = StreamState::Idle;
    std::uint16_t condition_ = 0;  // InputMode of the armed block
    DigitalCondition digital_;
    AnalogCondition analog_;
    std::optional<std::int16_t> previous_;  // the condition channel one frame earlier
    std::uint64_t nextCheck_ = 0;           // frame (from the arming) checked next
    std::array<std::uint16_t, 128> table_{};
    std::array<bool, 128> counter_{};
    bool allCounters_ = false;
    FrameGrid grid_;
    std::int64_t originNs_ = 0;   // the arming instant; ticks count from here
    std::int64_t startTick_ = 0;  // frame 0 of the stream
    std::uint64_t owed_ = 0;
    std::uint64_t delivered_ = 0;
    std::uint64_t lostTotal_ = 0;
    std::uint64_t fifoPeak_ = 0;
    std::uint64_t unreported_ = 0;
};

}  // namespace qarn::emu
