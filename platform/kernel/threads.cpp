/*
 * Runs program threads as detached pthreads whose end is seen through a handle. CreateThread puts
 * a ThreadObject in the handle table and gives the new thread its own reference inside a Launch.
 * Run calls the start routine, drops its return value and then calls Finish, which wakes whoever
 * is in Wait.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "platform/kernel/kernel_object.h"
#include "platform/kernel/timed_wait.h"

namespace qarn::kernel {
namespace {

// Callers ask for stacks sized for another system (8192 bytes for the read thread);
// ours need more for the same code, so a request is only ever raised.
constexpr std::size_t kMinimumStack = 256 * 1024;
constexpr std::size_t kMaximumStack = std::size_t{1} << 30;

class ThreadObject final : public KernelObject {
  public:
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            // Never set back, so a wait that begins after the thread has ended returns at once.
            finished_ = true;
        }
        ended_.notify_all();
    }

    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock lock(mutex_);
        return WaitMilliseconds(ended_, lock, milliseconds, [this] { return finished_; })
                   ? WAIT_OBJECT_0
                   : WAIT_TIMEOUT;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
};

struct Launch {
    std::shared_ptr<ThreadObject> thread;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

void *Run(void *raw) {
    Launch *launch = static_cast<Launch *>(raw);
    launch->start(launch->parameter);
    // The reference in launch may be the last one if the handle was closed, so launch is deleted
    // only after this call.
    launch->thread->Finish();
    delete launch;
    return nullptr;
}

std::size_t StackSize(std::size_t requested) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = requested < kMinimumStack ? kMinimumStack : requested;
    // Rounds up to whole pages: with 4096-byte pages, 300000 becomes 74 pages, or 303104 bytes.
    return (size + page - 1) / page * page;
}

std::atomic<DWORD> nextThreadId{1};

}  // namespace
}  // namespace qarn::kernel

HANDLE CreateThread(LPVOID, std::size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
    using namespace qarn::kernel;
    if (start == nullptr || flags != 0 || stackSize > kMaximumStack) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>();
    // Done before the thread starts, so a full table is reported without any of the caller's code
    // having run.
    HANDLE handle = InsertObject(thread);
    if (handle == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    // Detached from the start: the handle, not a join, tells when it has ended, and
    // closing the handle of a running thread leaves it running.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int failed = pthread_attr_setstacksize(&attributes, StackSize(stackSize));
    auto *launch = new Launch{thread, start, parameter};
    pthread_t id;
    // On success Run owns launch and may already have deleted it; it is freed here only when no
    // thread was started.
    if (failed == 0) failed = pthread_create(&id, &attributes, Run, launch);
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
        delete launch;
        RemoveObject(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId != nullptr) *threadId = nextThreadId.fetch_add(1);
    return handle;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
