// Events, waits on them, and the handles that name them.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/kernel.h"

namespace {

// Two threads wait and the event is set once, so one wait succeeds and the other must run out its
// 300 ms.
TEST(Events, AutoResetLetsOneWaiterThroughAndResets) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    std::atomic<int> woken{0}, timedOut{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            const DWORD r = WaitForSingleObject(event, 300);
            (r == WAIT_OBJECT_0 ? woken : timedOut)++;
        });
    // Whether the waiters are already waiting does not matter: one Set passes one.
    EXPECT_TRUE(SetEvent(event));
    for (auto &t : waiters) t.join();
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(timedOut, 1);
    // The successful wait used up the signal, so nothing is left for a later one.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

// Three waiters share one Set. Those that begin to wait after it still pass, because a wait does
// not consume a manual-reset signal.
TEST(Events, ManualResetStaysSignalledForEveryWaiterUntilReset) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, 5000) == WAIT_OBJECT_0) ++woken;
        });
    SetEvent(event);
    for (auto &t : waiters) t.join();
    EXPECT_EQ(woken, 3);
    // Still signalled after three successful waits; only ResetEvent ends it.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Events, InitialStateAndTimeOut) {
    HANDLE on = CreateEventA(nullptr, FALSE, TRUE, "ignored name");
    HANDLE off = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The first wait passes on the initial state and resets the event, so the second one times
    // out.
    EXPECT_EQ(WaitForSingleObject(on, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(on, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(off, 20), WAIT_TIMEOUT);
    SetEvent(off);
    SetEvent(off);  // an auto-reset event does not count its Sets
    // INFINITE cannot hang here, as the event is already signalled. Two Sets pass one wait, and
    // the next times out.
    EXPECT_EQ(WaitForSingleObject(off, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(off, 0), WAIT_TIMEOUT);
    CloseHandle(on);
    CloseHandle(off);
}

TEST(Handles, AreDistinctNonzeroAndDeadOnceClosed) {
    HANDLE a = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    for (HANDLE h : {a, b}) {
        EXPECT_NE(h, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
    }
    EXPECT_NE(a, b);
    EXPECT_TRUE(CloseHandle(a));
    // Made right after the close, when a table that reuses free slots at once would hand out the
    // same value. A stale handle would then quietly name a different event.
    HANDLE c = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_NE(c, a) << "a closed handle's value came straight back";

    // Closing twice, setting and waiting must all fail on a dead handle, and the two GetLastError
    // checks want the invalid-handle error.
    EXPECT_FALSE(CloseHandle(a));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(a));
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Null and INVALID_HANDLE_VALUE were never handles, and get the same refusals.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_FALSE(SetEvent(bad));
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
    }
    CloseHandle(b);
    CloseHandle(c);
}

}  // namespace
