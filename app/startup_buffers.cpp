/*
 * Obtains the shared sample and spectrum buffers with malloc and reports a failure in one message
 * box. A false result makes QarnTestMain return before it opens the module or loads a panel.
 */
#include "app/startup_buffers.h"

#include <cstdlib>

#include "platform/ui/ui.h"
#include "state/shared_state.h"

namespace {

// The contents are uninitialised, and a null result is passed on for AllocateBuffers to test.
double *Doubles(int count) {
    return static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(count)));
}

void NoMemory() {
    MessagePopup("ERROR", "No memory");
}

}  // namespace

bool AllocateBuffers() {
    Data = static_cast<std::int16_t *>(std::malloc(sizeof(std::int16_t) * kDataCapacity));
    DataDouble = Doubles(kDataDoubleCapacity);
    Conv_Spectrum = Doubles(kSpectrumCapacity);
    Auto_Spectrum = Doubles(kSpectrumCapacity);
    ArrayXRe = Doubles(kSpectrumCapacity);
    ArrayXIm = Doubles(kSpectrumCapacity);
    Window = Doubles(kSpectrumCapacity);
    // The reference makes the assignment land in the shared array and not in a copy of the
    // pointer.
    for (double *&spectrum : Conv_Spectrum_Array) {
        spectrum = Doubles(kSpectrumCapacity);
        if (spectrum == nullptr) {
            NoMemory();
            return false;
        }
    }
    // Tests the seven single buffers together, so one box covers several failures.
    if (Data == nullptr || DataDouble == nullptr || Conv_Spectrum == nullptr || Window == nullptr ||
        Auto_Spectrum == nullptr || ArrayXIm == nullptr || ArrayXRe == nullptr) {
        NoMemory();
        return false;
    }
    StagingData = static_cast<std::int16_t *>(std::malloc(sizeof(std::int16_t) * kDataCapacity));
    if (StagingData == nullptr) {
        NoMemory();
        return false;
    }
    return true;
}
