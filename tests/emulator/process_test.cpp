// The emulator as a process: its device object, its command line, who may connect,
// and how it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "devlink/module_commands.h"
#include "tests/emulator/raw_client.h"

namespace emutest {
namespace {

using testsupport::EmulatorProcess;

// An exit code of -1 also results when the pipe cannot be made. A run ended by a signal is
// reported as 128 plus the signal's number.
struct Outcome {
    int exitCode = -1;  // -1: still running at the deadline, then killed
    std::string output;
};

// Runs the emulator with these arguments; a run that does not end within the time
// is killed, so a test never waits long for one that should have refused to start.
Outcome RunEmulator(const std::vector<std::string> &args, int timeoutMs = 3000) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        // Both streams share one pipe, so a test can search for a message without knowing which
        // stream carried it.
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        std::vector<char *> argv{const_cast<char *>(QARN_EMULATOR_PATH)};
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit skips the exit handlers and stdio buffers that the fork
        // copied from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    // The parent's copy of the write end must go, or read would never report end of file and the
    // loop below would run to the deadline.
    close(fds[1]);
    Outcome outcome;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The remaining time is worked out anew on each pass, so a process that keeps printing
        // cannot push the deadline back.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
        char buffer[4096];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        // Zero means end of file, when the last holder of the write end has closed it, normally by
        // ending.
        if (n <= 0) break;
        outcome.output.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    int status = 0;
    // End of file can come slightly before the process can be reaped, and the loop above may also
    // have stopped at the deadline, so this polls without blocking under the same deadline.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends, and it leaves no zombie. The
            // output read so far is returned with the exit code still at -1.
            waitpid(pid, &status, 0);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // An emulator killed by SIGTERM (15) would give 143, which cannot be mistaken for the codes 0,
    // 1 and 2 that the tests expect.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

// False for a missing path as well as for a file of another kind.
bool IsSocket(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

TEST(ProcessTest, ServesItsSlotAndRemovesItOnSigterm) {
    EmulatorProcess emulator({}, 17);
    ASSERT_TRUE(emulator.ready());
    EXPECT_TRUE(IsSocket(emulator.dir() + "/OrvDevUsb17"));
    {
        // The inner block closes this connection before the emulator is told to stop.
        RawClient client(emulator.socketPath());
        ASSERT_TRUE(client.connected());
        // The answer 3, 4 to this command serves throughout these tests as the sign that the
        // module works.
        EXPECT_EQ(client.Call(qarn::kToHost, qarn::kCmdGetArray, 0, 2).data, (Bytes{3, 4}));
    }
    EXPECT_TRUE(emulator.stop()) << "exit status 0";
    EXPECT_FALSE(std::filesystem::exists(emulator.socketPath()));
    // No temporary name is left behind either.
    for (const auto &entry : std::filesystem::directory_iterator(emulator.dir()))
        EXPECT_EQ(entry.path().filename(), "trace.txt");
}

TEST(ProcessTest, ASecondEmulatorOnTheSameSlotRefusesToStart) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    Outcome second = RunEmulator({"--dir", emulator.dir(), "--slot", "0"});
    // Code 1 is a failed start; a faulty command line gives 2 in the usage table below.
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.output.find("already answers"), std::string::npos) << second.output;
    RawClient client(emulator.socketPath());  // the first one still serves
    EXPECT_EQ(client.Call(qarn::kToHost, qarn::kCmdGetArray, 0, 2).data, (Bytes{3, 4}));
}

TEST(ProcessTest, AStaleSocketIsReplaced) {
    testsupport::TempDir dir;
    const std::string path = dir.file("OrvDevUsb3");
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file, and closing the descriptor does not remove it. What stays is a
    // name that refuses connections, as after an emulator that was killed.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(fd);  // bound, never listened: nobody answers
    testsupport::ExtraEmulator emulator(dir.path(), 3);
    ASSERT_TRUE(emulator.ready());
    // The stale file was there from the start; wait for the emulator's own socket.
    std::unique_ptr<RawClient> connected;
    // Up to 400 tries 5 ms apart, about two seconds. Each try needs a new RawClient, because one
    // connects in its constructor and never again; unique_ptr lets the successful one outlive the
    // loop, as the class cannot be copied.
    for (int i = 0; i < 400 && !connected; ++i) {
        auto client = std::make_unique<RawClient>(path);
        if (client->connected())
            connected = std::move(client);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(connected);
    RawClient &client = *connected;
    EXPECT_EQ(client.Call(qarn::kToHost, qarn::kCmdGetArray, 0, 2).data, (Bytes{3, 4}));
}

TEST(ProcessTest, ADirectoryOpenToOthersIsRefused) {
    testsupport::TempDir dir;
    // chmod is not subject to the umask, so the directory really gets write permission for all.
    chmod(dir.path().c_str(), 0777);
    Outcome run = RunEmulator({"--dir", dir.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("OrvDevUsb0")));
}

// The field says is a piece of text that must occur somewhere in the output, not the whole of it.
struct UsageCase {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
};

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, BadCommandLinesEndWithUsage) {
    testsupport::TempDir dir;
    std::vector<std::string> args = {"--dir", dir.path()};
    // The case's arguments follow a valid --dir, so the fault under test is the one thing wrong,
    // and a socket made by mistake would land in the temporary directory.
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    Outcome run = RunEmulator(args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_NE(run.output.find(GetParam().says), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("OrvDevUsb0")));
}

// Three outcomes are kept apart: 0 for help, 2 for arguments that cannot be understood, 1 for
// well-formed arguments whose start fails. The two --help rows check different parts of the same
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageTest,
    ::testing::Values(UsageCase{{"--help"}, 0, "usage: qarn_emulator"},
                      UsageCase{{"--help"}, 0, "4  sine:1000:2+sine:3000:0.2+sine:5000:0.08"},
                      UsageCase{{"--frobnicate"}, 2, "usage: qarn_emulator"},
                      UsageCase{{"--slot", "200"}, 2, "--slot wants 0..127"},
                      UsageCase{{"--signal", "2:sine:x:1"}, 2, "bad term \"sine:x:1\""},
                      UsageCase{{"--fault", "stall:nothing"}, 2, "bad fault \"stall:nothing\""},
                      UsageCase{
                          {"--trace", "/nonexistent/dir/t.txt"}, 1, "cannot write the trace"}));

TEST(ProcessTest, ManyConnectionsAreServedAtOnce) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 6; ++i)
        clients.push_back(std::make_unique<RawClient>(emulator.socketPath()));
    // All six requests are sent before any completion is read, so an emulator that served one
    // connection to its end first would leave the others waiting.
    for (auto &c : clients) c->Request(qarn::kToHost, qarn::kCmdGetName, 0, 0, Bytes(32));
    for (auto &c : clients) {
        Completion done = c->Next();
        // Asserted rather than expected, because without a completion there are no data bytes for
        // the next check to read.
        ASSERT_TRUE(done.received);
        EXPECT_EQ(std::string(done.data.begin(), done.data.begin() + 4), "Qarn");
    }
    // Shrinking the vector destroys the last three clients, whose destructors close their sockets.
    clients.resize(3);  // three go away; the others carry on
    for (auto &c : clients) EXPECT_EQ(c->Call(qarn::kToHost, qarn::kCmdTtlIn, 0, 2).bytes, 2u);
    // The emulator notices the closing in its own time, so the trace is polled rather than read
    // once.
    EXPECT_TRUE(WaitForTrace(emulator, "CLOSE c=6"));
    EXPECT_EQ(CountOf(emulator.trace(), "OPEN c="), 6);
}

TEST(ProcessTest, APeerSendingABadHeaderIsDroppedAlone) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    RawClient good(emulator.socketPath());
    RawClient bad(emulator.socketPath());
    // Exactly the length of one header, so the emulator has a full header to judge and its first
    // four bytes are not the magic number.
    Bytes garbage(24, 0xEE);
    ASSERT_TRUE(bad.SendRaw(garbage));
    EXPECT_TRUE(bad.ClosedByPeer());
    // A well-framed header with a payload beyond the limit is no better.
    RawClient huge(emulator.socketPath());
    // Magic, type 3 (a write), id 1 and a payload length of 0x7F000000, about 2.1 billion bytes,
    // low byte first. No payload follows, so the connection must be dropped on the header alone.
    Bytes header = {0x51, 0x44, 0x4C, 0x4B, 3, 0, 1, 0, 1, 0, 0, 0,
                    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0x7F};
    ASSERT_TRUE(huge.SendRaw(header));
    EXPECT_TRUE(huge.ClosedByPeer());
    EXPECT_EQ(good.Call(qarn::kToHost, qarn::kCmdGetArray, 0, 2).data, (Bytes{3, 4}));
}

// Well-framed but arbitrary requests from a seeded generator: every one is answered or
// held, and the module goes on working.
TEST(ProcessTest, SurvivesArbitraryRequests) {
    EmulatorProcess emulator({"--unpaced", "--loopback-ttl"});
    ASSERT_TRUE(emulator.ready());
    RawClient client(emulator.socketPath());
    std::mt19937 random(20261221);
    // Gives 0 to n - 1, so n must not be 0.
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    auto bytes = [&](std::size_t n) {
        Bytes b(n);
        for (auto &x : b) x = static_cast<std::uint8_t>(random());
        return b;
    };
    const std::uint16_t codes[] = {0,    1,    3,    4,    7,    12,   13,   0x40, 0x41,
                                   0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xFFFF};
    for (int batch = 0; batch < 40; ++batch) {
        for (int i = 0; i < 50; ++i) {
            // Two of the six values lead to a device request; the default branch cancels one time
            // in ten, so about one step in sixty.
            switch (below(6)) {
                case 0:
                case 1: {
                    // A third of the payloads have 296 bytes, the rest 0 to 39.
                    Bytes out = bytes(below(3) == 0 ? 296 : below(40));
                    client.Request(static_cast<std::uint16_t>(below(2)),
                                   codes[below(std::size(codes))],
                                   static_cast<std::uint16_t>(random()),
                                   static_cast<std::uint16_t>(below(2)), out);
                    break;
                }
                case 2:
                    // Half the control codes are the real pipe reset and half are arbitrary, with
                    // 0, 4 or 8 bytes of input.
                    client.Control(
                        below(2) ? qarn::CTL_PIPE_RESET : static_cast<std::uint32_t>(random()),
                        bytes(below(3) * 4), bytes(below(8)));
                    break;
                case 3:
                    client.Read(below(2048));
                    break;
                case 4: {
                    Bytes data = bytes(below(2) ? 127 : below(300));
                    // The test for emptiness must come first, since a length of 0 can be drawn and
                    // has no first byte.
                    if (!data.empty() && below(2)) data[0] = 0xA5;
                    client.Write(data);
                    break;
                }
                default:
                    if (below(10) == 0) client.Cancel();
                    break;
            }
        }
        // Takes completions until 20 ms pass without one. Requests the emulator still holds stay
        // open into the next batch.
        while (client.Next(20).received) {
        }
    }
    // Held requests must be ended and their completions drained before the last Call, which takes
    // the next completion to arrive as its own and fails on another id.
    client.Cancel();
    client.Control(qarn::CTL_PIPE_RESET, {}, {});
    while (client.Next(50).received) {
    }
    EXPECT_EQ(client.Call(qarn::kToHost, qarn::kCmdGetArray, 0, 2).data, (Bytes{3, 4}));
    EXPECT_TRUE(emulator.stop());
}

TEST(ProcessTest, APeerOfAnotherUserIsRefused) {
    if (getuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    // Let the other user reach the socket; the emulator's own check must still refuse it.
    chmod(emulator.dir().c_str(), 0711);
    // Connecting to a Unix socket needs write permission on its file.
    chmod(emulator.socketPath().c_str(), 0777);
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first, since after giving up root the process may no longer change it.
        // Exit codes 3, 4 and 5 tell which step failed.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        RawClient client(emulator.socketPath());
        if (!client.connected()) _exit(4);
        // The kernel completes a connect before the listener accepts, so refusal shows as a closed
        // connection, not a failed connect. _exit keeps the child from destroying its copy of the
        // emulator object.
        _exit(client.ClosedByPeer() ? 0 : 5);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    chmod(emulator.dir().c_str(), 0700);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_TRUE(WaitForTrace(emulator, "PEER-REFUSED uid=65534"));
    EXPECT_EQ(LineOf(emulator.trace(), "OPEN"), -1);
}

}  // namespace
}  // namespace emutest
