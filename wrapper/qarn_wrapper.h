// The module maker's library as the program sees it: 14 functions and two records.
// Every function returns nonzero for success and 0 for failure, also when the
// interface is null, released, or has no module open.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/kernel.h"

extern "C" {

// The ADC parameter block: 296 bytes, little-endian, no gaps.
struct ADC_PARS_QARN {
    WORD ClkSource;
    WORD EnableClkOutput;
    WORD InputMode;          // 0 free run, 1 digital start condition, 3 analogue start condition
    WORD SynchroAdType;      // analogue condition: 0 level, 1 crossing
    WORD SynchroAdMode;      // analogue condition: 1 above / upward, 0 below / downward
    WORD SynchroAdChannel;   // analogue: channel word; digital: the TTL mode
    std::int16_t SynchroAdPorog;  // analogue: threshold code; digital: the TTL line mask
    WORD ChannelsQuantity;   // entries of ControlTable in use
    WORD ControlTable[128];  // channel words: channel + 64 * range index
    double AdcRate;          // kHz
    double InterKadrDelay;   // ms
    double KadrRate;         // kHz, computed by the module
};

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

static_assert(sizeof(ADC_PARS_QARN) == 296);
static_assert(offsetof(ADC_PARS_QARN, ClkSource) == 0);
static_assert(offsetof(ADC_PARS_QARN, EnableClkOutput) == 2);
static_assert(offsetof(ADC_PARS_QARN, InputMode) == 4);
static_assert(offsetof(ADC_PARS_QARN, SynchroAdType) == 6);
static_assert(offsetof(ADC_PARS_QARN, SynchroAdMode) == 8);
static_assert(offsetof(ADC_PARS_QARN, SynchroAdChannel) == 10);
static_assert(offsetof(ADC_PARS_QARN, SynchroAdPorog) == 12);
static_assert(offsetof(ADC_PARS_QARN, ChannelsQuantity) == 14);
static_assert(offsetof(ADC_PARS_QARN, ControlTable) == 16);
static_assert(offsetof(ADC_PARS_QARN, AdcRate) == 272);
static_assert(offsetof(ADC_PARS_QARN, InterKadrDelay) == 280);
static_assert(offsetof(ADC_PARS_QARN, KadrRate) == 288);

static_assert(offsetof(IO_REQUEST_ORVUSBAPI, Buffer) < offsetof(IO_REQUEST_ORVUSBAPI, NumberOfWordsToPass));
static_assert(offsetof(IO_REQUEST_ORVUSBAPI, NumberOfWordsToPass) < offsetof(IO_REQUEST_ORVUSBAPI, NumberOfWordsPassed));
static_assert(offsetof(IO_REQUEST_ORVUSBAPI, NumberOfWordsPassed) < offsetof(IO_REQUEST_ORVUSBAPI, Overlapped));
static_assert(offsetof(IO_REQUEST_ORVUSBAPI, Overlapped) < offsetof(IO_REQUEST_ORVUSBAPI, TimeOut));
