// Threads, their handles, and the per-thread error number.
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "platform/kernel/kernel.h"

namespace {

// What a test and its thread share. Both events are manual-reset, so a go set before the thread
// reaches its wait is not lost. The thread uses this object through a raw pointer, so a test must
// wait for it before leaving scope.
struct Work {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    unsigned checksum = 0;
    ~Work() {
        CloseHandle(go);
        CloseHandle(done);
    }
};

// Waits for the go signal, then uses far more stack than the 8192 bytes its creator
// asks for.
DWORD StackHungry(LPVOID raw) {
    auto *work = static_cast<Work *>(raw);
    WaitForSingleObject(work->go, 5000);
    // 64 KiB is eight times the 8192 bytes asked for. volatile keeps the compiler from dropping
    // the writes that touch the stack.
    volatile unsigned char block[64 * 1024];
    for (std::size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<unsigned char>(i);
    unsigned sum = 0;
    for (std::size_t i = 0; i < sizeof block; i += 4096) sum += block[i];
    // Indexes that are multiples of 4096 hold a low byte of 0, so the sum is 0 and the checksum 1.
    // The added 1 makes a finished run differ from the initial 0.
    work->checksum = sum + 1;
    SetEvent(work->done);
    return 0;
}

TEST(Threads, HandleIsSignalledWhenTheRoutineReturns) {
    Work work;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 8192, StackHungry, &work, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    // The routine is still held at go, so its handle cannot be signalled yet.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    SetEvent(work.go);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "a thread's end stays signalled";
    // Read only after the wait on the thread, which makes its write visible here.
    EXPECT_NE(work.checksum, 0u);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, ClosingTheHandleOfARunningThreadLeavesItRunning) {
    Work work;
    HANDLE thread = CreateThread(nullptr, 0, StackHungry, &work, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(work.go);
    // The thread's handle is gone, so its end is learned from the done event instead.
    EXPECT_EQ(WaitForSingleObject(work.done, 5000), WAIT_OBJECT_0);
    EXPECT_NE(work.checksum, 0u);
}

TEST(Threads, RefusesFlagsAndAMissingRoutine) {
    Work work;
    // A null result is the failure value here, unlike the INVALID_HANDLE_VALUE of CreateFileA.
    EXPECT_EQ(CreateThread(nullptr, 0, StackHungry, &work, 4, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(LastError, IsKeptPerThread) {
    SetLastError(ERROR_GEN_FAILURE);
    // Both start at values the checks below reject, so they pass only if the other thread really
    // wrote them.
    DWORD seenByOther = 1, setByOther = 0;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
        setByOther = GetLastError();
    });
    other.join();
    // A new thread starts with no error, whatever its creator had set.
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(setByOther, ERROR_ACCESS_DENIED);
    // The other thread's ERROR_ACCESS_DENIED did not reach this one.
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
}

}  // namespace
