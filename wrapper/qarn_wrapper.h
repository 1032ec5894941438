// The module maker's library as the program sees it: 14 functions and two records (the
// ADC parameter block is the module's own, in the wire's devlink/adc_pars.h).
// Every function returns nonzero for success and 0 for failure, also when the
// interface is null, released, or has no module open.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devlink/adc_pars.h"
#include "platform/kernel/kernel.h"

extern "C" {

// The read request. Field order as the module maker gives it; the pointers are native.
struct IO_REQUEST_ORVUSBAPI {
    std::int16_t *Buffer;
    DWORD NumberOfWordsToPass;
    DWORD NumberOfWordsPassed;
    OVERLAPPED *Overlapped;
    DWORD TimeOut;
};

// Opaque module interface.
struct QarnModuleInterface;

QarnModuleInterface *WQarnCreateInstance(void);
int WQarnOpenOrvDevice(QarnModuleInterface *module, WORD virtualSlot);
HANDLE WQarnGetModuleHandle(QarnModuleInterface *module);  // INVALID_HANDLE_VALUE when none
int WQarnGetModuleName(QarnModuleInterface *module, char *name);  // 32 bytes, NUL-terminated
int WQarnReleaseOrvDevice(QarnModuleInterface *module);  // closes the module and the interface
int WQarnGET_CUR_ADC_PARS(QarnModuleInterface *module, ADC_PARS_QARN *pars);
int WQarnFILL_ADC_PARS(QarnModuleInterface *module, ADC_PARS_QARN *pars);
int WQarnSTART_ADC(QarnModuleInterface *module);
int WQarnSTOP_ADC(QarnModuleInterface *module);
int WQarnReadData(QarnModuleInterface *module, IO_REQUEST_ORVUSBAPI *request);
int WQarnADC_SAMPLE(QarnModuleInterface *module, std::int16_t *value, WORD channelWord);
int WQarnDAC_SAMPLE(QarnModuleInterface *module, std::int16_t *code, WORD dacNumber);
int WQarnTTL_IN(QarnModuleInterface *module, WORD *lines);
int WQarnTTL_OUT(QarnModuleInterface *module, WORD lines);

}  // extern "C"


static_assert(offsetof(IO_REQUEST_ORVUSBAPI, Buffer) < offsetof(IO_REQUEST_ORVUSBAPI, NumberOfWordsToPass));
static_assert(offsetof(IO_REQUEST_ORVUSBAPI, NumberOfWordsToPass) < offsetof(IO_REQUEST_ORVUSBAPI, NumberOfWordsPassed));
static_assert(offsetof(IO_REQUEST_ORVUSBAPI, NumberOfWordsPassed) < offsetof(IO_REQUEST_ORVUSBAPI, Overlapped));
static_assert(offsetof(IO_REQUEST_ORVUSBAPI, Overlapped) < offsetof(IO_REQUEST_ORVUSBAPI, TimeOut));
