// Opening device objects: which paths name one, and which sockets are refused.
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "devlink/device_dir.h"
#include "devlink/peer_cred.h"
#include "tests/platform/kernel/fake_peer.h"

namespace kerneltest {
namespace {

// Asks for sharing mode 0 and overlapped access, the same arguments FakePeer::Open uses, so a
// refusal here comes from the path or the peer and not from the way of opening.
HANDLE Open(const char *path) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
}

// Binds a socket at path; listening or not.
int Bound(const std::string &path, bool listening) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy takes the terminating zero too, so the path plus one byte must fit sun_path, which
    // is 108 bytes on Linux.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // listen is tried only when asked for and only after bind worked. A failure of either closes
    // the descriptor and gives -1, so callers need one check.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        (listening && listen(fd, 1) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// One refused path: name becomes the suffix of the test's name, error is what GetLastError must
// give.
struct PathCase {
    const char *name;
    const char *path;
    DWORD error;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const PathCase &c, std::ostream *os) {
    *os << c.name;
}

class CreateFileRefuses : public ::testing::TestWithParam<PathCase> {};

TEST_P(CreateFileRefuses, PathsThatNameNoDeviceObject) {
    FakePeer peer;  // a live device object that none of these paths may reach
    // Clears what an earlier call left behind, so the error checked below must come from this
    // open.
    SetLastError(0);
    EXPECT_EQ(Open(GetParam().path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), GetParam().error);
}

// The live peer is called OrvDevUsb0, so most rows are near misses of it: wrong or absent prefix,
// a trailing space, a path inside the name. Only the null pointer is a bad parameter; the rest are
// simply not found.
const PathCase kPathCases[] = {
    {"Null", nullptr, ERROR_INVALID_PARAMETER},
    {"Empty", "", ERROR_FILE_NOT_FOUND},
    {"BareName", "OrvDevUsb0", ERROR_FILE_NOT_FOUND},
    {"DrivePath", "C:\\OrvDevUsb0", ERROR_FILE_NOT_FOUND},
    {"OtherPrefix", "\\\\?\\OrvDevUsb0", ERROR_FILE_NOT_FOUND},
    {"PrefixOnly", "\\\\.\\", ERROR_FILE_NOT_FOUND},
    {"DotDot", "\\\\.\\..", ERROR_FILE_NOT_FOUND},
    {"PathInName", "\\\\.\\x/../OrvDevUsb0", ERROR_FILE_NOT_FOUND},
    {"TrailingSpace", "\\\\.\\OrvDevUsb0 ", ERROR_FILE_NOT_FOUND},
    {"NoSuchObject", "\\\\.\\OrvDevUsb1", ERROR_FILE_NOT_FOUND},
};

// GoogleTest needs these names unique and made of letters, digits and underscores, which binds the
// name column of the table.
INSTANTIATE_TEST_SUITE_P(Kernel, CreateFileRefuses, ::testing::ValuesIn(kPathCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(CreateFile, OpensADeviceObjectAsAnOrdinaryHandle) {
    FakePeer peer;
    HANDLE h = peer.Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
}

TEST(CreateFile, SocketWithoutListenerIsNotFound) {
    FakePeer peer;
    // The socket file exists, but with no listen a connect to it is refused. That must look like
    // an absent device, not like some other failure. The descriptor stays open until after the
    // checks.
    const int stale = Bound(qarn::devlink::SocketPath(peer.dir(), "OrvDevUsb4"), false);
    ASSERT_GE(stale, 0);
    EXPECT_EQ(Open("\\\\.\\OrvDevUsb4"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    close(stale);
}

TEST(CreateFile, DirectoryOpenToOthersIsRefused) {
    FakePeer peer;
    // 0755 lets group and others read and search the directory. The peer is still listening, so
    // the denial can only come from the directory's mode.
    ASSERT_EQ(chmod(peer.dir().c_str(), 0755), 0);
    EXPECT_EQ(Open(peer.devicePath().c_str()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(CreateFile, MissingDirectoryIsMadeAndTheDeviceNotFound) {
    FakePeer peer;
    const std::string dir = peer.dir() + "/made";
    // Replaces the directory the peer put in ORVDEV_DIR; the peer's destructor puts back whatever
    // was there before the test.
    setenv("ORVDEV_DIR", dir.c_str(), 1);
    EXPECT_EQ(Open("\\\\.\\OrvDevUsb0"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a directory would fail the check below.
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A server of another user. Only root can make one; it binds as itself, then listens
// as nobody, which is whom the connection's credentials name.
TEST(CreateFile, PeerOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a server as another user";
    FakePeer peer;
    const std::string path = qarn::devlink::SocketPath(peer.dir(), "OrvDevUsb9");
    // ready carries one byte from child to parent once the server is up; done carries nothing and
    // is only closed, to tell the child to end.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // While the child held its own copy of this write end, its read on done would never see
        // end of file.
        close(done[1]);
        // The bind comes before the change of user, since the directory is private to root and
        // nobody could not create the socket in it.
        const int fd = Bound(path, false);
        const bool ok =
            fd >= 0 && syscall(SYS_setresuid, 65534, 65534, 65534) == 0 && listen(fd, 1) == 0;
        const char byte = ok ? 'y' : 'n';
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
    EXPECT_EQ(byte, 'y');
    EXPECT_EQ(Open("\\\\.\\OrvDevUsb9"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Ends the child's read loop. It has to come before waitpid, or parent and child would wait
    // for each other.
    close(done[1]);
    close(ready[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PeerIsSameUser, AcceptsOwnUserAndRefusesWhatIsNoSocket) {
    int pair[2];
    // Both ends of a socketpair belong to this process, so the peer's user is our own.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string why;
    EXPECT_TRUE(qarn::devlink::PeerIsSameUser(pair[0], &why)) << why;
    close(pair[0]);
    close(pair[1]);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // A pipe has no peer credentials to ask for; that counts as a refusal, with a reason given in
    // why.
    EXPECT_FALSE(qarn::devlink::PeerIsSameUser(pipeEnds[0], &why));
    EXPECT_FALSE(why.empty());
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

}  // namespace
}  // namespace kerneltest
