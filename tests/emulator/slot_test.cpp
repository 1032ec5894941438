// Claiming a slot: an emulator starting beside another never waits on it, never stops
// hearing its stop signals, and of emulators started at once on one slot exactly one goes
// on, the one that answers on the socket.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "devlink/module_commands.h"
#include "tests/emulator/raw_client.h"

namespace emutest {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::EmulatorProcess;

sockaddr_un AddressOf(const std::string &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// The process that listens on the socket, as the kernel tells a client (0: none).
pid_t ListenerPid(const std::string &path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(path);
    pid_t pid = 0;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        ucred cred{};
        socklen_t size = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0) pid = cred.pid;
    }
    close(fd);
    return pid;
}

// Connections nobody accepts, until the listener's queue takes no more.
class FullQueue {
  public:
    explicit FullQueue(const std::string &path) {
        const sockaddr_un address = AddressOf(path);
        for (int i = 0; i < 1000; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
                full_ = errno == EAGAIN;
                close(fd);
                return;
            }
            fds_.push_back(fd);
        }
    }
    ~FullQueue() {
        for (int fd : fds_) close(fd);
    }
    FullQueue(const FullQueue &) = delete;
    FullQueue &operator=(const FullQueue &) = delete;
    bool full() const { return full_; }

  private:
    std::vector<int> fds_;
    bool full_ = false;
};

// An emulator whose start waits at a gate, so that several can be let go at once; its
// output is dropped.
pid_t SpawnAtGate(const std::vector<std::string> &args, const int (&gate)[2]) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    close(gate[1]);
    char byte;
    while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
    }
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char *> argv{const_cast<char *>(QARN_EMULATOR_PATH)};
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// The exit code once the process has ended, or -1 when it still runs at the deadline.
int ExitCodeBy(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (Clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void KillAndReap(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Started {
    int exitCode = -1;  // -1: still running after the deadline (then killed)
    std::string output;
};

// A second emulator on the slot, with its output; given three seconds to refuse.
Started StartBeside(const std::string &dir) {
    testsupport::TempDir out;
    const std::string log = out.file("out.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        dup2(fd, STDOUT_FILENO);
        execl(QARN_EMULATOR_PATH, QARN_EMULATOR_PATH, "--dir", dir.c_str(), "--slot", "0",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    Started started;
    started.exitCode = ExitCodeBy(pid, Clock::now() + std::chrono::seconds(3));
    if (started.exitCode < 0) {
        // Still deaf? A stop signal must end it.
        kill(pid, SIGTERM);
        if (ExitCodeBy(pid, Clock::now() + std::chrono::seconds(2)) < 0) KillAndReap(pid);
    }
    started.output = testsupport::ReadFileBytes(log);
    return started;
}

TEST(SlotTest, AStoppedModuleWithAFullQueueIsRefusedAtOnce) {
    EmulatorProcess first;
    ASSERT_TRUE(first.ready());
    const pid_t owner = ListenerPid(first.socketPath());
    ASSERT_GT(owner, 0);
    ASSERT_EQ(kill(owner, SIGSTOP), 0);
    Started second;
    {
        FullQueue queue(first.socketPath());
        ASSERT_TRUE(queue.full());
        second = StartBeside(first.dir());
    }
    kill(owner, SIGCONT);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("already answers"), std::string::npos) << second.output;
    RawClient client(first.socketPath());  // the first one serves again
    EXPECT_EQ(client.Call(qarn::kToHost, qarn::kCmdGetArray, 0, 2).data, (Bytes{3, 4}));
}

// A listener that is no emulator of ours (it holds no slot lock) and accepts nobody.
TEST(SlotTest, AListenerThatAcceptsNobodyIsRefusedAtOnce) {
    testsupport::TempDir dir;
    const std::string path = dir.file("OrvDevUsb0");
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(path);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    Started second;
    {
        FullQueue queue(path);
        ASSERT_TRUE(queue.full());
        second = StartBeside(dir.path());
    }
    close(listener);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("accepts nobody"), std::string::npos) << second.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file(".OrvDevUsb0.lock")));
}

// What became of emulators let go at once on one slot.
struct Race {
    int running = 0;             // still running once the refused ones had left
    int refusedWithOne = 0;      // ended with exit code 1
    bool runnerListens = false;  // every one running is the listener of the socket
    int stoppedCleanly = 0;      // of the running ones, ended 0 by SIGTERM
};

Race StartTogether(const std::string &dir, int count) {
    int gate[2];
    if (pipe(gate) != 0) return {};
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i)
        pids.push_back(SpawnAtGate({"--dir", dir, "--slot", "0"}, gate));
    close(gate[0]);
    close(gate[1]);  // all go

    // The refused ones leave at once; wait for that, or for the deadline.
    std::vector<int> codes(pids.size(), -1);
    const std::string socket = dir + "/OrvDevUsb0";
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    Race race;
    for (;;) {
        race.running = 0;
        for (std::size_t i = 0; i < pids.size(); ++i) {
            if (codes[i] < 0) codes[i] = ExitCodeBy(pids[i], Clock::now());
            if (codes[i] < 0) ++race.running;
        }
        if ((race.running <= 1 && ListenerPid(socket) > 0) || Clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const pid_t listener = ListenerPid(socket);
    race.runnerListens = true;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        if (codes[i] == 1) ++race.refusedWithOne;
        if (codes[i] >= 0) continue;
        race.runnerListens = race.runnerListens && pids[i] == listener;
        kill(pids[i], SIGTERM);
        const int code = ExitCodeBy(pids[i], Clock::now() + std::chrono::seconds(5));
        if (code < 0) KillAndReap(pids[i]);
        if (code == 0) ++race.stoppedCleanly;
    }
    return race;
}

TEST(SlotTest, OfEmulatorsStartedAtOnceExactlyOneServesTheSlot) {
    testsupport::TempDir dir;
    constexpr int kStarted = 8;
    // Each round a race the claim has to settle; one round alone is often won by luck.
    for (int round = 0; round < 10; ++round) {
        const Race race = StartTogether(dir.path(), kStarted);
        EXPECT_EQ(race.running, 1) << "round " << round;
        EXPECT_TRUE(race.runnerListens) << "round " << round << ": one answers on nothing";
        EXPECT_EQ(race.refusedWithOne, kStarted - 1) << "round " << round;
        EXPECT_EQ(race.stoppedCleanly, 1) << "round " << round;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()))
            << "round " << round << ": socket, lock or temporary left";
        if (::testing::Test::HasFailure()) break;
    }
}

// Stopped at any moment of its start, an emulator leaves nothing behind: neither the
// socket, nor its temporary name, nor the slot's lock.
TEST(SlotTest, AStopDuringStartUpLeavesNothing) {
    testsupport::TempDir dir;
    for (int round = 0; round < 12; ++round) {
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        const pid_t pid = SpawnAtGate({"--dir", dir.path(), "--slot", "5"}, gate);
        close(gate[0]);
        close(gate[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(round * 400));
        kill(pid, SIGTERM);
        const int code = ExitCodeBy(pid, Clock::now() + std::chrono::seconds(5));
        if (code < 0) KillAndReap(pid);
        EXPECT_TRUE(code == 0 || code == 128 + SIGTERM) << "round " << round << ": " << code;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "round " << round;
    }
}

}  // namespace
}  // namespace emutest
