// A module that answers as the test says, for faults the emulator cannot make: a device
// object in a private directory (ORVDEV_DIR points there while it lives), served by one
// thread over any number of connections, every request handed to the test's answer.
// The framing is written here by hand from docs/device-link.md, so that a test of the
// host does not lean on the host's own codec.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devlink/adc_pars.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

struct FakeRequest {
    std::uint32_t connection = 0;     // from 1, in the order they were accepted
    std::uint16_t type = 0;           // 1 control, 2 read, 3 write
    std::uint32_t code = 0;           // a control's code
    std::vector<std::uint8_t> input;  // a control's input bytes
    std::vector<std::uint8_t> data;   // a control's output buffer, or a write's bytes
    std::uint32_t readBytes = 0;      // a read's size
    // The DeviceRequest of a CTL_DEVICE_REQUEST (zero otherwise).
    std::uint16_t direction = 0, command = 0, value = 0, index = 0;
};

// What goes back: the completion's fields as they travel, so that a test can break them.
struct FakeAnswer {
    bool send = true;  // false: never answered
    std::uint32_t status = 0;
    std::uint32_t bytes = 0;  // the count reported
    std::vector<std::uint8_t> payload;
};

class FakeModule {
  public:
    using Answer = std::function<FakeAnswer(const FakeRequest &)>;

    explicit FakeModule(Answer answer, int slot = 0);
    ~FakeModule();
    FakeModule(const FakeModule &) = delete;
    FakeModule &operator=(const FakeModule &) = delete;

    bool ready() const { return listener_ >= 0; }
    const std::string &dir() const { return dir_.path(); }
    // Every request so far, in arrival order.
    std::vector<FakeRequest> requests() const;

  private:
    void Serve();

    TempDir dir_;
    Answer answer_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<FakeRequest> requests_;
};

// The answers of a sound module to the module library's commands, from `pars` (the
// block in force, which a fill replaces as given) and the name "Qarn"; reads get as
// many zero samples as they ask for. Tests change one answer and pass the rest here.
FakeAnswer SoundModuleAnswer(const FakeRequest &request, ADC_PARS_QARN &pars);

}  // namespace testsupport
