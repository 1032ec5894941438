// The event object behind CreateEventA; the device I/O thread signals it directly.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/kernel/kernel_object.h"

namespace qarn::kernel {

class Event final : public KernelObject {
  public:
    Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    void Set();
    void Reset();
    // An auto-reset event lets one waiter through per Set and is unsignalled again.
    DWORD Wait(DWORD milliseconds) override;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const bool manualReset_;
    bool signalled_;
};

}  // namespace qarn::kernel
