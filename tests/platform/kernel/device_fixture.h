// A device handle opened on a fake peer, and overlapped records with their own events.
#pragma once

#include <atomic>

#include <gtest/gtest.h>

#include "tests/platform/kernel/fake_peer.h"

namespace kerneltest {

class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device = peer.Open();
        ASSERT_NE(device, INVALID_HANDLE_VALUE) << "fake peer did not connect";
    }
    void TearDown() override {
        if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
    }

    // The next message, which must be of the given type.
    Message Expect(qarn::devlink::MessageType type) {
        Message m;
        EXPECT_TRUE(peer.Receive(m)) << "no message from the host";
        EXPECT_EQ(m.header.type, static_cast<std::uint16_t>(type));
        return m;
    }

    FakePeer peer;
    HANDLE device = INVALID_HANDLE_VALUE;
};

struct Overlapped {
    explicit Overlapped(bool withEvent = true) {
        if (withEvent) ov.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    ~Overlapped() {
        if (ov.hEvent != nullptr) CloseHandle(ov.hEvent);
    }
    Overlapped(const Overlapped &) = delete;
    Overlapped &operator=(const Overlapped &) = delete;

    // Waits a few seconds at most: a completion that never comes fails, not hangs.
    bool Signalled() { return WaitForSingleObject(ov.hEvent, 5000) == WAIT_OBJECT_0; }
    bool SignalledNow() { return WaitForSingleObject(ov.hEvent, 0) == WAIT_OBJECT_0; }
    ULONG_PTR Status() {
        return std::atomic_ref<ULONG_PTR>(ov.Internal).load(std::memory_order_acquire);
    }

    OVERLAPPED ov{};
};

}  // namespace kerneltest
