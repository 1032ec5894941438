/*
 * Writes printf-style lines to a stdio stream, each finished with elapsed microseconds; without a
 * stream it writes nothing.
 */
#include "emulator/trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstring>

#include "emulator/clock.h"

namespace qarn::emu {

Trace::~Trace() {
    if (file_ != nullptr) std::fclose(file_);
}

bool Trace::Open(const std::string &path, std::string *why) {
    // An existing trace is emptied, and the descriptor is closed on exec.
    file_ = std::fopen(path.c_str(), "we");
    openedNs_ = MonotonicNs();
    if (file_ == nullptr && why != nullptr)
        *why = "cannot write the trace " + path + ": " + std::strerror(errno);
    return file_ != nullptr;
}

void Trace::Line(const char *format, ...) {
    if (file_ == nullptr) return;
    // Division drops the remainder: 1,999 ns prints as 1.
    const std::int64_t micros = (MonotonicNs() - openedNs_) / 1000;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fprintf(file_, " t=%" PRId64 "\n", micros);
    std::fflush(file_);
}

}  // namespace qarn::emu
