// The 14 entry points. Each finds its interface in the registry first, so a null,
// released or foreign pointer fails without being touched. On failure GetLastError
// tells why.
#include <cstring>
#include <limits>

#include "devlink/adc_rates.h"
#include "devlink/module_facts.h"
#include "wrapper/module_state.h"
#include "wrapper/protocol.h"
#include "wrapper/registry.h"

using qarn::DeviceRequest;
using qarn::wrapper::FindInterface;

namespace {

constexpr std::size_t kNameSize = 32;

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Whether a command may go again on fresh connections when the link turned out to be
// gone. All but a start do the same when repeated. A start is not repeated: if the
// first one reached the module it would begin the stream again, and a module that was
// restarted has lost the parameters filled before, so it would sample with others.
bool Repeatable(const DeviceRequest &request) {
    return request.Request != qarn::kCmdStartAdc;
}

// One command on the command connection, reopening a vanished link first. A link
// found gone by the command itself (the module restarted while nobody spoke to it) is
// reopened and a repeatable command tried once more on it.
int Command(QarnModuleInterface *key, const DeviceRequest &request, void *stage, DWORD size) {
    auto module = FindInterface(key);
    if (!module) return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard command(module->commandLock);
    for (int attempt = 0;; ++attempt) {
        if (!qarn::wrapper::ReadyLink(*module)) return Fail(GetLastError());
        HANDLE device;
        {
            std::lock_guard link(module->linkLock);
            device = module->command;
        }
        const auto result = qarn::wrapper::ControlRequest(device, request, stage, size);
        if (result.ok) return 1;
        if (result.error != ERROR_DEVICE_NOT_CONNECTED) return Fail(result.error);
        {
            std::lock_guard link(module->linkLock);
            module->vanished = true;
        }
        if (attempt > 0 || !Repeatable(request)) return Fail(result.error);
    }
}

DeviceRequest ToHost(WORD code, WORD value = 0) { return {qarn::kToHost, code, value, 0}; }
DeviceRequest ToModule(WORD code, WORD value = 0, WORD index = 0) {
    return {qarn::kToModule, code, value, index};
}

}  // namespace

extern "C" {

QarnModuleInterface *WQarnCreateInstance(void) { return qarn::wrapper::AddInterface(); }

int WQarnOpenOrvDevice(QarnModuleInterface *key, WORD virtualSlot) {
    auto module = FindInterface(key);
    if (!module) return Fail(ERROR_INVALID_HANDLE);
    if (virtualSlot >= qarn::kSlotCount) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard command(module->commandLock);
    std::lock_guard link(module->linkLock);
    if (module->released) return Fail(ERROR_INVALID_HANDLE);
    return qarn::wrapper::OpenLink(*module, virtualSlot) ? 1 : 0;
}

HANDLE WQarnGetModuleHandle(QarnModuleInterface *key) {
    auto module = FindInterface(key);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard command(module->commandLock);
    if (!qarn::wrapper::ReadyLink(*module)) return INVALID_HANDLE_VALUE;
    std::lock_guard link(module->linkLock);
    return module->data;
}

int WQarnGetModuleName(QarnModuleInterface *key, char *name) {
    if (name == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    char reply[kNameSize] = {};
    if (!Command(key, ToHost(qarn::kCmdGetName), reply, sizeof reply)) return 0;
    reply[kNameSize - 1] = '\0';  // the module's padding is not trusted
    std::memcpy(name, reply, sizeof reply);
    return 1;
}

int WQarnReleaseOrvDevice(QarnModuleInterface *key) {
    auto module = qarn::wrapper::RemoveInterface(key);
    if (!module) return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard command(module->commandLock);
    std::lock_guard link(module->linkLock);
    qarn::wrapper::CloseLink(*module);
    module->released = true;
    return 1;
}

int WQarnGET_CUR_ADC_PARS(QarnModuleInterface *key, ADC_PARS_QARN *pars) {
    if (pars == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    ADC_PARS_QARN reply{};
    if (!Command(key, ToHost(qarn::kCmdGetAdcPars), &reply, sizeof reply)) return 0;
    // Callers size their waits from these rates: a block no converter could be in is
    // a broken answer, not parameters in force.
    if (!qarn::devlink::RatesTheConverterCanHave(reply, nullptr)) return Fail(ERROR_INVALID_DATA);
    *pars = reply;
    return 1;
}

int WQarnFILL_ADC_PARS(QarnModuleInterface *key, ADC_PARS_QARN *pars) {
    if (pars == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    ADC_PARS_QARN asked = *pars;
    return Command(key, ToModule(qarn::kCmdFillAdcPars), &asked, sizeof asked);
}

int WQarnSTART_ADC(QarnModuleInterface *key) {
    return Command(key, ToModule(qarn::kCmdStartAdc), nullptr, 0);
}

int WQarnSTOP_ADC(QarnModuleInterface *key) {
    return Command(key, ToModule(qarn::kCmdStopAdc), nullptr, 0);
}

int WQarnReadData(QarnModuleInterface *key, IO_REQUEST_ORVUSBAPI *request) {
    auto module = FindInterface(key);
    if (!module) return Fail(ERROR_INVALID_HANDLE);
    if (request == nullptr || request->Buffer == nullptr || request->Overlapped == nullptr ||
        request->NumberOfWordsToPass == 0 ||
        request->NumberOfWordsToPass > std::numeric_limits<DWORD>::max() / 2)
        return Fail(ERROR_INVALID_PARAMETER);

    // Only the link lock: a command waiting for its answer must not hold up the stream.
    std::lock_guard link(module->linkLock);
    if (module->released || module->slot < 0) return Fail(ERROR_INVALID_HANDLE);
    if (module->vanished) return Fail(ERROR_DEVICE_NOT_CONNECTED);
    if (ReadFile(module->data, request->Buffer, request->NumberOfWordsToPass * 2, nullptr,
                 request->Overlapped))
        return 1;
    const DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING) return 1;
    if (error == ERROR_DEVICE_NOT_CONNECTED) module->vanished = true;
    return Fail(error);
}

int WQarnADC_SAMPLE(QarnModuleInterface *key, std::int16_t *value, WORD channelWord) {
    if (value == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    std::int16_t reply = 0;
    if (!Command(key, ToHost(qarn::kCmdAdcSample, channelWord), &reply, sizeof reply)) return 0;
    *value = reply;
    return 1;
}

int WQarnDAC_SAMPLE(QarnModuleInterface *key, std::int16_t *code, WORD dacNumber) {
    if (code == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return Command(key, ToModule(qarn::kCmdDacSample, static_cast<WORD>(*code), dacNumber), nullptr,
                   0);
}

int WQarnTTL_IN(QarnModuleInterface *key, WORD *lines) {
    if (lines == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    WORD reply = 0;
    if (!Command(key, ToHost(qarn::kCmdTtlIn), &reply, sizeof reply)) return 0;
    *lines = reply;
    return 1;
}

int WQarnTTL_OUT(QarnModuleInterface *key, WORD lines) {
    return Command(key, ToModule(qarn::kCmdTtlOut, lines), nullptr, 0);
}

}  // extern "C"
