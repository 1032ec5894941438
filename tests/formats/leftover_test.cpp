// Temporaries left by a save that never ended: recognised by their name, removed at the
// next save of the same file once their writer is gone, and never while a writer still
// runs or holds its lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Runs AtomicFile and RemoveLeftoverTemporaries on real files in a fresh TempDir for each test,
// and judges by the sorted directory listing and the bytes left in the target. Child supplies a
// second process stopped at a chosen point of its own save, which the test then kills, lets finish
// or just keeps alive; GonePid supplies a pid that has already been reaped. Some tests reach the
// clean-up through Save, others plant files named target.pid.number.tmp and check the count that
// RemoveLeftoverTemporaries returns.
std::vector<std::string> NamesIn(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

bool Save(const std::string &path, const std::string &content) {
    AtomicFile file;
    if (!AtomicFileOpen(file, path.c_str())) return false;
    AtomicFileWrite(file, content.data(), 1, content.size());
    return AtomicFileCommit(file);
}

// A child process, told when to go on through a pipe; it runs `body` between the two
// halves of its life.
class Child {
  public:
    // `body` gets a callable that reports to the parent and then blocks until the parent lets go.
    // The constructor returns once the child has called it or has died, so after ready() the child
    // is known to stand at that point.
    template <typename F>
    explicit Child(F body) {
        int ready[2], go[2];
        // Leaves ready_ false and pid_ at -1, so the ASSERT_TRUE on ready() ends the test and the
        // destructor signals nobody.
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // If the child kept its copy of the write end, its own read would never see the end of
            // the pipe.
            close(go[1]);
            body([&] {
                char byte = 1;
                if (write(ready[1], &byte, 1) != 1) _exit(3);
                // Nothing is ever sent here: the parent closing its end makes read return 0, which
                // means go on. Only a negative result is an error.
                if (read(go[0], &byte, 1) < 0) _exit(4);
            });
            // The child must not return into the test runner it was copied with, nor run that
            // runner's exit handlers.
            _exit(0);
        }
        // With this end still open here, the read below would hang if the child died before
        // reporting.
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        char byte;
        // One byte means the child is paused; end of file, from a child that exited early, leaves
        // this false.
        ready_ = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    // Also serves a test that returns early at a failed ASSERT: no child outlives its object.
    ~Child() {
        if (go_ >= 0) close(go_);
        // Finish and Kill set pid_ back to -1, so a reaped pid is not signalled again; kill with
        // -1 would go to every process this user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }
    // Lets it finish; its exit code.
    int Finish() {
        // Has to come before waitpid: the child waits for this close, and each would otherwise
        // wait for the other.
        close(go_);
        go_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // An exit code lies in 0 to 255, so -1 stands apart as death by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // SIGKILL cannot be caught, so nothing in the child gets to tidy up, as in a crash. The wait
    // matters too: until it is reaped, a dead child still occupies its pid.
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool ready_ = false;
};

// A pid no process has any more.
pid_t GonePid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    // Reaping is what frees the pid; a zombie would still count as an existing process.
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(LeftoverTest, ASaveKilledMidwayLeavesATemporaryTheNextSaveRemoves) {
    TempDir dir;
    const std::string path = dir.file("run.dat");
    WriteFileBytes(path, "old");
    Child writer([&](auto pause) {
        AtomicFile file;
        if (!AtomicFileOpen(file, path.c_str())) _exit(2);
        const std::string half(100000, 'h');
        AtomicFileWrite(file, half.data(), 1, half.size());
        pause();
    });
    ASSERT_TRUE(writer.ready());
    writer.Kill();
    // The two are run.dat and the temporary. The target still reads "old" because the child
    // stopped before its commit.
    ASSERT_EQ(NamesIn(dir.path()).size(), 2u) << "the killed save left its temporary";
    EXPECT_EQ(ReadFileBytes(path), "old");

    ASSERT_TRUE(Save(path, "new"));
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"run.dat"});
    EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(LeftoverTest, ASaveUnderWayInAnotherProcessIsLeftAlone) {
    TempDir dir;
    const std::string path = dir.file("qarntest.cfg");
    Child writer([&](auto pause) {
        AtomicFile file;
        if (!AtomicFileOpen(file, path.c_str())) _exit(2);
        AtomicFileWrite(file, "theirs", 1, 6);
        pause();
        // The exit code carries the result to the parent, as a failed expectation in the child
        // would not reach the parent's test: 0 for a commit that worked, 5 for one that did not.
        _exit(AtomicFileCommit(file) ? 0 : 5);
    });
    ASSERT_TRUE(writer.ready());
    ASSERT_TRUE(Save(path, "ours"));
    EXPECT_EQ(NamesIn(dir.path()).size(), 2u) << "their temporary stays";
    EXPECT_EQ(writer.Finish(), 0);
    // The later commit wins: "ours" was in place first and is replaced as a whole.
    EXPECT_EQ(ReadFileBytes(path), "theirs");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"qarntest.cfg"});
}

// Who wrote a planted temporary and whether its lock is still held decide its fate.
enum class Writer { Gone, Running, ThisProcess };

struct PlantedCase {
    const char *name;
    Writer writer;
    bool locked;  // someone still holds its flock
    bool removed;

    friend void PrintTo(const PlantedCase &c, std::ostream *os) { *os << c.name; }
};

class PlantedTest : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedTest, OnlyATemporaryWhoseWriterIsGoneIsRemoved) {
    const PlantedCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.file("a.dat");
    // Started in every case, though only Writer::Running uses its pid; it stays paused until the
    // test ends, so that pid is alive during the check.
    Child running([](auto pause) { pause(); });
    ASSERT_TRUE(running.ready());
    const pid_t pid = c.writer == Writer::Gone      ? GonePid()
                      : c.writer == Writer::Running ? running.pid()
                                                    : getpid();
    const std::string name = "a.dat." + std::to_string(pid) + ".3.tmp";
    WriteFileBytes(dir.file(name), "part");
    const int holder = open(dir.file(name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // A flock belongs to the open file description, not to the process, so even another open of
    // the file within this process finds it locked. That lets one process play both sides.
    if (c.locked) {
        ASSERT_EQ(flock(holder, LOCK_EX), 0);
    }

    EXPECT_EQ(RemoveLeftoverTemporaries(path), c.removed ? 1 : 0);
    EXPECT_EQ(fs::exists(dir.file(name)), !c.removed);
    // Closing drops the lock, so it waits until the checks are done.
    close(holder);
}

// Three writers, each with and without the lock. A held lock keeps the file whoever wrote it;
// without one, only another live process keeps it.
INSTANTIATE_TEST_SUITE_P(
    Writers, PlantedTest,
    ::testing::Values(PlantedCase{"GoneUnlocked", Writer::Gone, false, true},
                      PlantedCase{"GoneButLocked", Writer::Gone, true, false},
                      // Between its creation and its lock: the writer runs.
                      PlantedCase{"RunningUnlocked", Writer::Running, false, false},
                      PlantedCase{"RunningLocked", Writer::Running, true, false},
                      // Left by an earlier process that had this one's pid.
                      PlantedCase{"ThisPidUnlocked", Writer::ThisProcess, false, true},
                      PlantedCase{"ThisPidLocked", Writer::ThisProcess, true, false}),
    [](const ::testing::TestParamInfo<PlantedCase> &planted) {
        return std::string(planted.param.name);
    });

TEST(LeftoverTest, OnlyTheTemporariesOfTheSavedFileAreRemoved) {
    TempDir dir;
    // The pid in most of these names is a dead one, so what spares those files is the shape of the
    // name, not a running writer.
    const std::string gone = std::to_string(GonePid());
    const std::vector<std::string> others = {
        "b.dat." + gone + ".0.tmp",          // another file's
        "a.dat",                             // the target itself
        "a.dat.tmp",                         // no pid, no number
        "a.dat." + gone + ".tmp",            // no number
        "a.dat.12a.0.tmp",                   // no pid
        "a.dat." + gone + ".0.tmp.bak",      // another ending
        "a.dat.0.0.tmp",                     // no process has pid 0
        "a.dat.99999999999.0.tmp",           // no pid is that large
        "xa.dat." + gone + ".0.tmp",         // another file's
        "a.dat." + gone + ".0.tmp.7.1.tmp",  // a temporary of a file of that name
    };
    for (const auto &name : others) WriteFileBytes(dir.file(name), "x");
    fs::create_directory(dir.file("a.dat." + gone + ".1.tmp"));  // not a file
    // The one regular file with a matching name, hence the count of 1 below.
    WriteFileBytes(dir.file("a.dat." + gone + ".2.tmp"), "leftover");

    EXPECT_EQ(RemoveLeftoverTemporaries(dir.file("a.dat")), 1);
    std::vector<std::string> kept = others;
    kept.push_back("a.dat." + gone + ".1.tmp");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(NamesIn(dir.path()), kept);
}

TEST(LeftoverTest, ARelativePathIsCleanedInTheCurrentDirectory) {
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    WriteFileBytes("c.dat." + std::to_string(GonePid()) + ".0.tmp", "leftover");
    // EXPECT rather than ASSERT: an early return would skip the next line and leave later tests in
    // this directory.
    EXPECT_TRUE(Save("c.dat", "new"));
    fs::current_path(before);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"c.dat"});
}

TEST(LeftoverTest, ANameIsRecognisedWithItsWriter) {
    pid_t writer = 0;
    // Dots in the target's own name do not disturb the split: after "x.y.dat" come pid 4242 and
    // number 17.
    EXPECT_TRUE(IsTemporaryOf("x.y.dat.4242.17.tmp", "x.y.dat", &writer));
    EXPECT_EQ(writer, 4242);
    // "y.dat" occurs in the name but does not begin it.
    EXPECT_FALSE(IsTemporaryOf("x.y.dat.4242.17.tmp", "y.dat"));
    EXPECT_FALSE(IsTemporaryOf("x.y.dat.4242.17.tmp", ""));
    EXPECT_FALSE(IsTemporaryOf("x.y.dat.-4.17.tmp", "x.y.dat"));
}

}  // namespace
