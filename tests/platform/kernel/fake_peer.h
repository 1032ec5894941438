// A module end of the device link driven step by step by the test: a listening socket
// in a private device directory (ORVDEV_DIR points there while it lives), one
// connection, and messages read and written by hand. Every read gives up after a few
// seconds, so a host that says nothing fails the test instead of hanging it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devlink/device_link.h"
#include "platform/kernel/kernel.h"
#include "tests/support/temp_dir.h"

namespace kerneltest {

struct Message {
    qarn::devlink::Header header;
    std::vector<std::uint8_t> payload;
};

class FakePeer {
  public:
    explicit FakePeer(std::string name = "OrvDevUsb0");
    ~FakePeer();
    FakePeer(const FakePeer &) = delete;
    FakePeer &operator=(const FakePeer &) = delete;

    const std::string &dir() const { return dir_.path(); }
    std::string devicePath() const { return "\\\\.\\" + name_; }

    // CreateFileA on the device and the accept of its connection.
    HANDLE Open();
    // The next message from the host; false on a time-out, a close or a bad header.
    bool Receive(Message &message);
    void Complete(std::uint32_t id, std::uint32_t status, std::uint32_t bytes,
                  const std::vector<std::uint8_t> &payload = {});
    void SendHeader(const qarn::devlink::Header &header);
    void SendRaw(const void *bytes, std::size_t size);
    // Ends the connection as a module that vanishes.
    void Drop();
    // True when the host closed its end (nothing but end of stream comes).
    bool SeesEndOfStream();

  private:
    bool ReadExactly(void *buffer, std::size_t size);

    testsupport::TempDir dir_;
    std::string name_;
    std::string savedDir_;
    bool hadDir_ = false;
    int listener_ = -1;
    int connection_ = -1;
};

// A pattern that no completion in these tests writes.
std::vector<std::uint8_t> Sentinel(std::size_t size);
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values);

}  // namespace kerneltest
