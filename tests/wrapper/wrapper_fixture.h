// A real emulator with a wrapper interface open on it, and the program's ways of using
// the wrapper: the configuration sequence and the read thread's two requests in flight.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/emulator_process.h"
#include "wrapper/qarn_wrapper.h"

namespace wrappertest {

constexpr std::size_t kBlock = 8192;

class ModuleTest : public ::testing::Test {
protected:
    // Starts the emulator with these arguments and opens its slot.
    void Start(std::vector<std::string> args = {}, int slot = 0);
    void TearDown() override;

    std::unique_ptr<testsupport::EmulatorProcess> emulator;
    QarnModuleInterface *module = nullptr;
};

// Polls the emulator's trace (for up to a few seconds) until `holds` is true of it.
bool TraceShows(const testsupport::EmulatorProcess &emulator,
                const std::function<bool(const std::vector<std::string> &)> &holds);
// How many trace lines start with `prefix`.
int CountLines(const std::vector<std::string> &trace, const std::string &prefix);

// Read, fill with this channel table, rate and delay, read back into `readBack`.
bool Configure(QarnModuleInterface *module, const std::vector<WORD> &table, double rateKhz,
               double delayMs, ADC_PARS_QARN *readBack = nullptr);

struct StreamOutcome {
    bool ok = false;
    std::string failure;  // which step failed
    std::vector<std::int16_t> samples;
};

// One streamed run as the program's read thread does it: stop, queue the first
// request, start, then queue one ahead of the one awaited, strictly alternating over
// two halves of a staging buffer; stop and cancel at the end. Unlike the program it
// also checks each completion's status and byte count.
StreamOutcome Stream(QarnModuleInterface *module, std::size_t blocks, DWORD timeoutMs);

using testsupport::CounterCode;

// Checks frame after frame: column k holds the counter when expected[k] is unset,
// else that fixed code. Empty when all is well, else where it first went wrong.
std::string CheckFrames(const std::vector<std::int16_t> &samples,
                        const std::vector<int> &fixedCodes);
constexpr int kCounter = 100000;  // in fixedCodes: this column counts

}  // namespace wrappertest
