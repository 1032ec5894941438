// What qarn_cli says when it cannot reach a module for a reason it knows, and how it
// prints what a module or the user gave it.
#include <cstring>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/cli/cli_run.h"

namespace {

using namespace clitest;
using testsupport::CommandResult;
using testsupport::EmulatorProcess;

// The escaping works byte by byte but decides by character. U+009B is valid UTF-8 and still comes
// out as \xC2\x9B because it is a control, the lone 0xFF becomes \xFF, and the Cyrillic letters
// pass. The backslash is doubled so that a name holding the literal text \x1B cannot be taken for
// an escaped byte.
TEST(CliMessagesTest, AModuleNameIsPrintedEscaped) {
    // An escape sequence that would turn the terminal red, a C1 control, a byte that
    // is no UTF-8, a backslash; Cyrillic stays as it is.
    EmulatorProcess emulator({"--name", "\x1b[31mQ\xc2\x9b\xff\\Кв"});
    ASSERT_TRUE(emulator.ready());
    const CommandResult r = Cli({"list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "slot 0: \\x1B[31mQ\\xC2\\x9B\\xFF\\\\Кв\n");
}

TEST(CliMessagesTest, WordsOfTheUserAreEchoedEscaped) {
    const CommandResult r = Cli({"\x1b]0;owned\x07"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.output, "unknown command \"\\x1B]0;owned\\x07\"")) << r.output;
    // Looks for the raw byte over the whole output, since the match above would also hold if the
    // word were printed a second time unescaped.
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos);
}

TEST(CliMessagesTest, ADeviceDirectoryOpenToOthersIsNamedAsTheReason) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    // Loosened once the emulator is ready, so that the client is the one to meet the open
    // directory.
    ASSERT_EQ(chmod(emulator.dir().c_str(), 0755), 0);
    // A scan of the slots and a command to a module must both give this reason and not a plain
    // "not found".
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"list"}, std::vector<std::string>{"ttl-in"}}) {
        const CommandResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(Contains(r.output, "qarn_cli: no module can be reached: the device directory " +
                                           emulator.dir() + " is open to group or others"))
            << r.output;
    }
    chmod(emulator.dir().c_str(), 0700);
}

TEST(CliMessagesTest, ADeviceDirectoryOfAnotherUserIsNamedAsTheReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the directory away";
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.ready());
    // Root can still enter a directory it does not own, so the refusal has to come from comparing
    // the owner and not from a failed access.
    ASSERT_EQ(chown(emulator.dir().c_str(), 65534, 65534), 0);
    const CommandResult r = Cli({"list"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        Contains(r.output, "the device directory " + emulator.dir() + " belongs to another user"))
        << r.output;
    ASSERT_EQ(chown(emulator.dir().c_str(), 0, 0), 0);
}

// A device object served by another user's process: bound here, listened on as nobody,
// whom the connection's credentials then name.
TEST(CliMessagesTest, AModuleOfAnotherUserIsNamedAsTheReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a server as another user";
    testsupport::TempDir dir;
    // ORVDEV_DIR comes first when the device directory is chosen, so the commands below look for
    // modules in this temporary directory.
    setenv("ORVDEV_DIR", dir.path().c_str(), 1);
    const std::string path = dir.file("OrvDevUsb3");
    // The child reports through ready whether it listens; done keeps it alive until the parent
    // closes the writing end.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // Without this the child would itself hold a writing end of done, and its read loop below
        // would never see the end of the pipe.
        close(done[1]);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // The order matters. bind creates the socket file while the process is still root; the ids
        // change next; listen comes last because Linux records at that call the credentials which
        // a connecting client later reads. No accept is needed, as connections complete in the
        // backlog of 4.
        const bool ok = fd >= 0 &&
                        bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                        syscall(SYS_setresuid, 65534, 65534, 65534) == 0 && listen(fd, 4) == 0;
        const char byte = ok ? 'y' : 'n';
        // The child leaves with _exit on both paths, so it never runs the test program's exit
        // handlers or returns into the test.
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        char ignored;
        while (read(done[0], &ignored, 1) > 0) {
        }
        _exit(0);
    }
    // With the parent's copy closed, a child that dies early makes the read below return 0 instead
    // of blocking.
    close(ready[1]);
    close(done[0]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    const CommandResult all = Cli({"list"});
    const CommandResult one = Cli({"ttl-in", "--slot", "3"});
    // Both commands have finished, so the server may go. The close ends the child's read loop and
    // must come before waitpid, which would otherwise wait forever.
    close(done[1]);
    close(ready[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_TRUE(Contains(all.output,
                         "qarn_cli: no module found on slots 0 to 127 (slot 3: the "
                         "device object belongs to another user)"))
        << all.output;
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_TRUE(Contains(one.output,
                         "qarn_cli: no module on slot 3 (slot 3: the device object "
                         "belongs to another user)"))
        << one.output;
}

}  // namespace
