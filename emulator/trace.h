// The request trace: one line per request, completion and event, each ending in the
// microseconds since the trace was opened, flushed at once so that tests can read it
// while the emulator runs. Callers test on() before building a line, so an emulator
// without a trace pays nothing for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qarn::emu {

class Trace {
  public:
    Trace() = default;
    ~Trace();
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;

    bool Open(const std::string &path, std::string *why);
    bool on() const { return file_ != nullptr; }
    void Line(const char *format, ...) __attribute__((format(printf, 2, 3)));

  private:
    std::FILE *file_ = nullptr;
    std::int64_t openedNs_ = 0;
};

}  // namespace qarn::emu
