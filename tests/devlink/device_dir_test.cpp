// The device directory and the names and paths of device objects in it.
#include <cstdlib>
#include <fstream>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "devlink/device_dir.h"
#include "tests/support/temp_dir.h"

namespace {

// Sets or clears an environment variable for one test and puts it back afterwards.
class ScopedEnv {
  public:
    // An empty optional removes the variable, while an empty string sets it to nothing; the tests
    // need both states. The name is kept as a pointer and must outlive the object, as string
    // literals do.
    ScopedEnv(const char *name, std::optional<std::string> value) : name_(name) {
        // Copied at once, because the pointer from getenv may no longer hold the old value after
        // setenv or unsetenv.
        if (const char *old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char *name_;
    std::optional<std::string> old_;
};

TEST(DeviceDirectory, PrefersOrvdevDirThenRuntimeDirThenTmp) {
    {
        // Both variables are set, so the result shows which one wins. ORVDEV_DIR is taken as it
        // stands, whereas the runtime directory below gets "/orvdev" appended.
        ScopedEnv a("ORVDEV_DIR", "/x/dev");
        ScopedEnv b("XDG_RUNTIME_DIR", "/run/user/7");
        EXPECT_EQ(qarn::devlink::DeviceDirectory(), "/x/dev");
    }
    {
        ScopedEnv a("ORVDEV_DIR", std::nullopt);
        ScopedEnv b("XDG_RUNTIME_DIR", "/run/user/7");
        EXPECT_EQ(qarn::devlink::DeviceDirectory(), "/run/user/7/orvdev");
    }
    {
        // An empty ORVDEV_DIR counts as unset; taken literally, it would give an empty path. The
        // fallback carries the user id because /tmp is shared between users.
        ScopedEnv a("ORVDEV_DIR", "");
        ScopedEnv b("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(qarn::devlink::DeviceDirectory(), "/tmp/orvdev-" + std::to_string(geteuid()));
    }
}

class EnsureDirectory : public ::testing::Test {
  protected:
    std::string Path(const char *name) const { return tmp.file(name); }
    bool Ensure(const std::string &dir) {
        // Cleared before each call, so that the reason left by an earlier refusal cannot pass for
        // one from this call.
        why.clear();
        return qarn::devlink::EnsureDeviceDirectory(dir, &why);
    }
    testsupport::TempDir tmp;
    std::string why;
};

TEST_F(EnsureDirectory, CreatesAMissingDirectoryPrivate) {
    const std::string dir = Path("dev");
    ASSERT_TRUE(Ensure(dir)) << why;
    // lstat does not follow links, so this looks at the entry itself.
    struct stat st {};
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(Ensure(dir)) << "a second call accepts what the first made";
    EXPECT_TRUE(Ensure(dir + "/")) << why;
}

struct ModeCase {
    mode_t mode;
    bool accepted;
};

// Octal, so that 0750 is listed as 750 and not as 488.
void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << std::oct << c.mode;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one from EnsureDirectory.
class DirectoryMode : public EnsureDirectory, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DirectoryMode, RefusesAnyGroupOrOtherBit) {
    const std::string dir = Path("dev");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // mkdir filters its mode through the umask, which with 022 would turn 0777 into 0755. chmod
    // sets exactly the bits of the case.
    ASSERT_EQ(chmod(dir.c_str(), GetParam().mode), 0);
    EXPECT_EQ(Ensure(dir), GetParam().accepted);
    EXPECT_EQ(why.empty(), GetParam().accepted);
}

// The verdicts follow mode & 077: 0710 leaves 010 and is refused, 0700 leaves nothing. The owner's
// missing write bit in 0500 and the sticky bit in 01700 lie outside that mask and do not matter.
INSTANTIATE_TEST_SUITE_P(Kernel, DirectoryMode,
                         ::testing::Values(ModeCase{0700, true}, ModeCase{0500, true},
                                           ModeCase{0710, false}, ModeCase{0701, false},
                                           ModeCase{0750, false}, ModeCase{0777, false},
                                           ModeCase{01700, true}));

TEST_F(EnsureDirectory, RefusesASymbolicLinkEvenToAGoodDirectory) {
    const std::string target = Path("real");
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    const std::string link = Path("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(Ensure(link));
    // With a trailing slash the system resolves the link and reports the directory behind it, so
    // the slashes have to go before the entry is examined.
    EXPECT_FALSE(Ensure(link + "//"));
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
}

TEST_F(EnsureDirectory, RefusesWhatIsNotADirectory) {
    const std::string file = Path("file");
    testsupport::WriteFileBytes(file, "x");
    // Mode 0600 has no bit for group or others, which leaves the file type as the ground for
    // refusal.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_FALSE(Ensure(file));
    EXPECT_NE(why.find("not a directory"), std::string::npos) << why;
}

TEST_F(EnsureDirectory, RefusesAnotherUsersDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
    const std::string dir = Path("dev");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(Ensure(dir));
    EXPECT_NE(why.find("another user"), std::string::npos) << why;
}

TEST_F(EnsureDirectory, RefusesNothingAndAMissingParent) {
    EXPECT_FALSE(Ensure(""));
    // Creation reaches just the last component: "no" is missing, so "no/such" is not made.
    EXPECT_FALSE(Ensure(Path("no/such")));
    EXPECT_FALSE(why.empty());
}

struct NameCase {
    const char *name;
    bool valid;
};

void PrintTo(const NameCase &c, std::ostream *os) {
    *os << '"' << c.name << '"';
}

class DeviceName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceName, HasOnlyLettersDigitsAndUnderscores) {
    EXPECT_EQ(qarn::devlink::ValidDeviceName(GetParam().name), GetParam().valid);
}

// Dots and slashes are refused, so a name cannot lead out of the device directory. "\xD0\x90" is a
// Cyrillic letter that looks like a Latin A. The last two names differ in length alone and hold
// the length limit from both sides.
INSTANTIATE_TEST_SUITE_P(
    Kernel, DeviceName,
    ::testing::Values(
        NameCase{"OrvDevUsb0", true}, NameCase{"OrvDevUsb127", true}, NameCase{"a_B_9", true},
        NameCase{"", false}, NameCase{".", false}, NameCase{"..", false}, NameCase{"a/b", false},
        NameCase{"a b", false}, NameCase{"a-b", false}, NameCase{"\xD0\x90", false},
        NameCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true},
        NameCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}));

TEST(SocketPath, JoinsDirectoryAndNameWhenTheyFit) {
    EXPECT_EQ(qarn::devlink::SocketPath("/run/user/1/orvdev", "OrvDevUsb5"),
              "/run/user/1/orvdev/OrvDevUsb5");
    // sun_path holds 108 bytes with the terminating zero.
    const std::string dir95(95, 'd');
    // A slash, 95 letters, a slash and 10 letters make 107 bytes, 108 with the zero. One more
    // letter no longer fits, and the result is empty instead of a cut path.
    EXPECT_EQ(qarn::devlink::SocketPath("/" + dir95, "abcdefghij"), "/" + dir95 + "/abcdefghij");
    EXPECT_EQ(qarn::devlink::SocketPath("/" + dir95, "abcdefghijk"), "");
    // A bad name and an empty directory are answered with the same empty string, so a caller has
    // one value to test before it binds or connects.
    EXPECT_EQ(qarn::devlink::SocketPath("/run", "../x"), "");
    EXPECT_EQ(qarn::devlink::SocketPath("", "OrvDevUsb0"), "");
}

}  // namespace
