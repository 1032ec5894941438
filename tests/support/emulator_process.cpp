/*
 * Runs child processes for tests with fork and execv. An emulator object spawns its child, then
 * waits until the socket for its slot appears; ready() tells whether it did, so a test checks that
 * before connecting. The stored pid is the child to signal and reap, and -1 means there is none.
 * RunCommand instead collects a command's output and blocks until it ends.
 */
#include "tests/support/emulator_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

pid_t Spawn(const std::vector<std::string> &argv, bool quiet) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (quiet) {
        FILE *null = std::fopen("/dev/null", "w");
        if (null != nullptr) dup2(fileno(null), STDOUT_FILENO);
    }
    std::vector<char *> args;
    for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the atexit handlers and stdio buffers copied from
    // the parent, which would otherwise run or be written twice.
    _exit(127);
}

bool WaitForSocket(const std::string &path, pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
        int status = 0;
        // A child that has already exited will not make a socket, so give up at once instead of
        // waiting out the 1000 x 5 ms.
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// False for a missing pid, a death by signal, a nonzero exit code or a forced kill. The last
// waitpid may block, since SIGKILL cannot be ignored.
bool Terminate(pid_t pid) {
    if (pid <= 0) return false;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

std::string SocketIn(const std::string &dir, int slot) {
    return dir + "/OrvDevUsb" + std::to_string(slot);
}

}  // namespace

EmulatorProcess::EmulatorProcess(std::vector<std::string> args, int slot) : slot_(slot) {
    setenv("ORVDEV_DIR", dir_.path().c_str(), 1);
    std::vector<std::string> argv = {QARN_EMULATOR_PATH, "--dir", dir_.path(), "--slot",
                                     std::to_string(slot), "--trace", tracePath()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = Spawn(argv, true);
    ready_ = WaitForSocket(socketPath(), pid_);
}

EmulatorProcess::~EmulatorProcess() { stop(); }

std::string EmulatorProcess::socketPath() const { return SocketIn(dir_.path(), slot_); }

std::vector<std::string> EmulatorProcess::trace() const {
    std::vector<std::string> lines;
    std::ifstream in(tracePath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool EmulatorProcess::stop() {
    bool clean = Terminate(pid_);
    // Makes a second stop(), such as the one in the destructor, do nothing and return false.
    pid_ = -1;
    return clean;
}

void EmulatorProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

ExtraEmulator::ExtraEmulator(const std::string &dir, int slot, std::vector<std::string> args) {
    std::vector<std::string> argv = {QARN_EMULATOR_PATH, "--dir", dir, "--slot",
                                     std::to_string(slot)};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = Spawn(argv, true);
    ready_ = WaitForSocket(SocketIn(dir, slot), pid_);
}

ExtraEmulator::~ExtraEmulator() { Terminate(pid_); }

CommandResult RunCommand(const std::vector<std::string> &argv) {
    int fds[2];
    CommandResult result;
    if (pipe(fds) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        std::vector<char *> args;
        for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent's copy of the write end has to go, or read would never see end of file. Reading
    // comes before waitpid because a child with more output than the pipe holds would block and
    // never exit.
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) result.output.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus its number, so SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace testsupport
