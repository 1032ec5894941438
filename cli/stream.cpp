#include "cli/stream.h"

#include "cli/module_link.h"
#include "devlink/little_endian.h"

namespace qarn::cli {
namespace {

constexpr DWORD kBlockBytes = kBlockSamples * 2;
constexpr double kSlackMs = 2000.0;
// The longest finite wait: one below INFINITE.
constexpr double kLongestWaitMs = 4294967294.0;

// The two requests in flight, each with its own overlapped record and event.
struct Requests {
    HANDLE events[2] = {nullptr, nullptr};
    OVERLAPPED overlapped[2] = {};
    IO_REQUEST_ORVUSBAPI io[2] = {};

    ~Requests() {
        for (HANDLE event : events)
            if (event != nullptr) CloseHandle(event);
    }
    bool Create() {
        for (int k = 0; k < 2; ++k) {
            events[k] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
            if (events[k] == nullptr) return false;
        }
        return true;
    }
};

// An overrun brings the count lost instead of samples: 4 bytes (2 for the smallest read).
std::uint32_t LostCount(const IO_REQUEST_ORVUSBAPI &io, DWORD bytes) {
    const auto *b = reinterpret_cast<const unsigned char *>(io.Buffer);
    return bytes >= 4 ? GetLeU32(b) : bytes >= 2 ? GetLeU16(b) : 0;
}

bool Queue(QarnModuleInterface *module, Requests &r, int k, std::int16_t *buffer, DWORD timeout) {
    r.overlapped[k] = OVERLAPPED{};
    r.overlapped[k].hEvent = r.events[k];
    r.io[k] = {buffer, static_cast<DWORD>(kBlockSamples), 0, &r.overlapped[k], timeout};
    return WQarnReadData(module, &r.io[k]) != 0;
}

bool Await(HANDLE device, Requests &r, int k, std::size_t block, std::string &error) {
    const std::string which = "block " + std::to_string(block + 1);
    if (WaitForSingleObject(r.events[k], r.io[k].TimeOut) == WAIT_TIMEOUT) {
        error = "no data for " + which + " within " + std::to_string(r.io[k].TimeOut) + " ms";
        return false;
    }
    DWORD bytes = 0;
    if (!GetOverlappedResult(device, &r.overlapped[k], &bytes, FALSE)) {
        if (GetLastError() == ERROR_DATA_OVERRUN) {
            error = "the module lost " + std::to_string(LostCount(r.io[k], bytes)) +
                    " samples before " + which +
                    ": its buffer overflowed while no read was waiting";
            return false;
        }
        error = "reading " + which + " failed: " + Reason();
        return false;
    }
    if (bytes != kBlockBytes) {
        error = which + " came short: " + std::to_string(bytes) + " of " +
                std::to_string(kBlockBytes) + " bytes";
        return false;
    }
    return true;
}

bool Transfer(QarnModuleInterface *module, HANDLE device, Requests &r, std::int16_t *dest,
              std::size_t blocks, DWORD timeout, std::string &error) {
    if (!Queue(module, r, 0, dest, timeout)) {
        error = "the first read was refused: " + Reason();
        return false;
    }
    if (!WQarnSTART_ADC(module)) {
        error = "cannot start the module: " + Reason();
        return false;
    }
    for (std::size_t i = 0; i < blocks; ++i) {
        // The next block is queued before this one is awaited, so the module never idles.
        if (i + 1 < blocks && !Queue(module, r, int((i + 1) % 2), dest + (i + 1) * kBlockSamples,
                                     timeout)) {
            error = "the read of block " + std::to_string(i + 2) + " was refused: " + Reason();
            return false;
        }
        if (!Await(device, r, int(i % 2), i, error)) return false;
    }
    return true;
}

}  // namespace

bool StreamBlocks(QarnModuleInterface *module, std::int16_t *dest, std::size_t blocks,
                  double samplesPerMs, std::string &error) {
    // A block's own duration and the slack: what no wait can hold is refused before
    // the module is started, not waited for without end.
    const double waitMs = double(kBlockSamples) / samplesPerMs + kSlackMs;
    if (!(waitMs < kLongestWaitMs)) {
        error = "a block would take longer than a wait can last at " +
                std::to_string(samplesPerMs) + " samples per ms";
        return false;
    }
    const auto timeout = static_cast<DWORD>(waitMs);
    Requests requests;
    if (!requests.Create()) {
        error = "cannot create events";
        return false;
    }
    if (!WQarnSTOP_ADC(module)) {
        error = "cannot stop the module before the run: " + Reason();
        return false;
    }
    const HANDLE device = WQarnGetModuleHandle(module);
    if (device == INVALID_HANDLE_VALUE) {
        error = "the module has no data connection";
        return false;
    }
    bool ok = Transfer(module, device, requests, dest, blocks, timeout, error);
    if (!WQarnSTOP_ADC(module) && ok) {
        error = "cannot stop the module after the run: " + Reason();
        ok = false;
    }
    // Whatever is still queued must be gone before the buffers and events are.
    if (!CancelIo(WQarnGetModuleHandle(module)) && ok) {
        error = "cannot cancel the reads left over";
        ok = false;
    }
    return ok;
}

}  // namespace qarn::cli
