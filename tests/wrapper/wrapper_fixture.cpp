/*
 * Drives the wrapper's exported calls against a live emulator process and judges the samples that
 * come back. A streaming test calls Start, Configure and Stream in that order, then hands the
 * samples to CheckFrames. Stream keeps two read requests going through one shared InFlight, which
 * Queue fills and Take empties. The first failure text stored in a StreamOutcome stays, so it
 * names the step that went wrong first.
 */
#include "tests/wrapper/wrapper_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace wrappertest {

// A failed assertion here ends only Start, not the calling test; TearDown copes with a module that
// is still null.
void ModuleTest::Start(std::vector<std::string> args, int slot) {
    emulator = std::make_unique<testsupport::EmulatorProcess>(std::move(args), slot);
    ASSERT_TRUE(emulator->ready());
    module = WQarnCreateInstance();
    ASSERT_NE(module, nullptr);
    ASSERT_NE(WQarnOpenOrvDevice(module, static_cast<WORD>(slot)), 0);
}

void ModuleTest::TearDown() {
    // What the module saw explains most failures.
    if (HasFailure() && emulator) {
        const auto trace = emulator->trace();
        // Only the last 40 lines are printed: a trace of 100 starts at 60. The comparison keeps a
        // short trace from wrapping the unsigned subtraction.
        const std::size_t from = trace.size() > 40 ? trace.size() - 40 : 0;
        for (std::size_t i = from; i < trace.size(); ++i) std::printf("trace: %s\n", trace[i].c_str());
    }
    if (module != nullptr) WQarnReleaseOrvDevice(module);
    module = nullptr;
    emulator.reset();
}

bool TraceShows(const testsupport::EmulatorProcess &emulator,
                const std::function<bool(const std::vector<std::string> &)> &holds) {
    // Up to 300 looks 10 ms apart, about three seconds. The first comes before any sleep, so a
    // trace that already fits returns at once.
    for (int i = 0; i < 300; ++i) {
        if (holds(emulator.trace())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int CountLines(const std::vector<std::string> &trace, const std::string &prefix) {
    return int(std::count_if(trace.begin(), trace.end(),
                             [&](const std::string &line) { return line.rfind(prefix, 0) == 0; }));
}

bool Configure(QarnModuleInterface *module, const std::vector<WORD> &table, double rateKhz,
               double delayMs, ADC_PARS_QARN *readBack) {
    // Starting from the parameters in force keeps the fields not set below as the module has them.
    // The table must fit ControlTable, since the copy goes by the table's length.
    ADC_PARS_QARN pars{};
    if (!WQarnGET_CUR_ADC_PARS(module, &pars)) return false;
    pars.InputMode = 0;
    pars.ChannelsQuantity = static_cast<WORD>(table.size());
    std::copy(table.begin(), table.end(), pars.ControlTable);
    pars.AdcRate = rateKhz;
    pars.InterKadrDelay = delayMs;
    if (!WQarnFILL_ADC_PARS(module, &pars)) return false;
    // Overwrites what was asked with what the module now reports; readBack is written only if this
    // succeeds.
    if (!WQarnGET_CUR_ADC_PARS(module, &pars)) return false;
    if (readBack != nullptr) *readBack = pars;
    return true;
}

namespace {

// Request r owns half r of staging and entry r of each array. Pending requests point in here, so
// the object must outlive them.
struct InFlight {
    std::int16_t staging[2 * kBlock] = {};
    HANDLE events[2] = {};
    OVERLAPPED overlapped[2] = {};
    IO_REQUEST_ORVUSBAPI io[2] = {};
};

bool Queue(QarnModuleInterface *module, InFlight &f, int r, DWORD timeoutMs) {
    // Request r must have ended before it is queued again. The reset drops the old completion
    // status and the event with it, hence the next line.
    f.overlapped[r] = OVERLAPPED{};
    f.overlapped[r].hEvent = f.events[r];
    f.io[r] = {f.staging + r * kBlock, DWORD(kBlock), 0, &f.overlapped[r], timeoutMs};
    return WQarnReadData(module, &f.io[r]) != 0;
}

// Waits for request r and appends its block. Like the program, a request that ended
// badly still counts as ended and the run goes on; only its samples are not kept, nor
// any after it. A time-out ends the run.
bool Take(HANDLE device, InFlight &f, int r, StreamOutcome &out) {
    if (WaitForSingleObject(f.events[r], f.io[r].TimeOut) != WAIT_OBJECT_0) {
        if (out.failure.empty()) out.failure = "time-out";
        return false;
    }
    DWORD bytes = 0;
    if (!GetOverlappedResult(device, &f.overlapped[r], &bytes, FALSE)) {
        if (out.failure.empty()) out.failure = "completion error " + std::to_string(GetLastError());
    } else if (bytes != 2 * kBlock) {
        // The count is in bytes, two per sample: a full block is 16384.
        if (out.failure.empty()) out.failure = "short completion " + std::to_string(bytes);
    } else if (out.failure.empty()) {
        out.samples.insert(out.samples.end(), f.staging + r * kBlock, f.staging + (r + 1) * kBlock);
    }
    return true;
}

// With 3 blocks: queue 0, start, queue 1, take 0, queue 0, take 1, take 0. A count of 0 still
// reads one block, as 1 does.
bool Run(QarnModuleInterface *module, InFlight &f, std::size_t blocks, DWORD timeoutMs,
         StreamOutcome &out) {
    const HANDLE device = WQarnGetModuleHandle(module);
    if (!Queue(module, f, 0, timeoutMs)) {
        out.failure = "first read refused";
        return false;
    }
    if (!WQarnSTART_ADC(module)) {
        out.failure = "start refused";
        return false;
    }
    int r = 0;
    for (std::size_t i = 1; i < blocks; ++i) {
        r = 1 - r;
        if (!Queue(module, f, r, timeoutMs)) {
            if (out.failure.empty()) out.failure = "read refused";
            return false;
        }
        if (!Take(device, f, 1 - r, out)) return false;
    }
    // Take returns true for a request that ended badly, so the recorded failure decides too.
    return Take(device, f, r, out) && out.failure.empty();
}

}  // namespace

StreamOutcome Stream(QarnModuleInterface *module, std::size_t blocks, DWORD timeoutMs) {
    StreamOutcome out;
    auto flight = std::make_unique<InFlight>();
    for (HANDLE &event : flight->events) event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!WQarnSTOP_ADC(module)) {
        out.failure = "stop refused";
    } else {
        out.ok = Run(module, *flight, blocks, timeoutMs, out);
        if (!WQarnSTOP_ADC(module) && out.ok) {
            out.ok = false;
            out.failure = "final stop refused";
        }
        // A run cut short can leave both requests pending, so they are cancelled before their
        // events are closed and the buffer is freed.
        CancelIo(WQarnGetModuleHandle(module));
    }
    for (HANDLE event : flight->events) CloseHandle(event);
    return out;
}

std::string CheckFrames(const std::vector<std::int16_t> &samples,
                        const std::vector<int> &fixedCodes) {
    const std::size_t n = fixedCodes.size();
    // No samples at all count as whole frames and pass.
    if (n == 0 || samples.size() % n != 0) return "not whole frames";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // With 3 columns, sample 7 is frame 2, column 1. kCounter lies beyond the 16-bit range, so
        // no fixed sample code can be mistaken for it.
        const std::size_t frame = i / n;
        const int column = fixedCodes[i % n];
        const int expected = column == kCounter ? CounterCode(frame) : column;
        if (samples[i] != expected) {
            return "sample " + std::to_string(i) + " (frame " + std::to_string(frame) +
                   ", column " + std::to_string(i % n) + "): " + std::to_string(samples[i]) +
                   " instead of " + std::to_string(expected);
        }
    }
    return {};
}

}  // namespace wrappertest
