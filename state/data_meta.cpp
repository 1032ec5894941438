/*
 * Keeps one process-wide record of how the current block was taken, replaced whole for each
 * acquired block, and derives the sampling rate from it.
 */
#include "state/data_meta.h"

#include <cstring>
#include <ctime>

#include "state/shared_state.h"

DataFileMeta DataMeta;

const char *ProgramVersionText() {
    return "qarn_test " QARN_VERSION;
}

void NoteAcquiredBlock(const ADC_PARS_QARN &readBack) {
    DataMeta = MetaOfParameters(readBack);
    // The length is bounded because a name filling all 32 bytes would have no terminator.
    DataMeta.module = std::string(ModuleName, strnlen(ModuleName, sizeof ModuleName));
    DataMeta.acquiredAt = UtcTimestamp(std::time(nullptr));
    DataMeta.program = ProgramVersionText();
}

double DataRateHz() {
    // The record holds kilohertz, so 120.0 comes out as 120000 Hz.
    return (DataMeta.frameRateKhz ? *DataMeta.frameRateKhz : RealRate) * 1000.0;
}

bool DataRateKnown() {
    return DataMeta.frameRateKhz.has_value();
}
