// The reconnect button: which device objects it opens, in which order, with which
// flags, and which handles it closes.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include <string>
#include <vector>

#include "driver/driver_channel.h"
#include "platform/kernel/kernel.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/shared_state.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The arguments of one CreateFileA call. The name is copied, so it stays readable after the
// caller's buffer is gone.
struct OpenCall {
    std::string name;
    DWORD access;
    DWORD share;
    LPVOID security;
    DWORD disposition;
    DWORD flags;
    HANDLE templateFile;
};

// Off except during a recorded stretch, so that the calls made by StartModule and TearDown do not
// get into the lists.
bool recording = false;
std::vector<OpenCall> opens;
std::vector<HANDLE> closes;

// The program's own calls: the button opens the module as well, and the module library's
// calls of the same functions are not the direct channel's.
bool FromTheProgram(void *caller) {
    Dl_info info{};
    // A caller that cannot be placed counts as the program's: an unexpected call then shows up in
    // a test instead of vanishing.
    return dladdr(caller, &info) == 0 || info.dli_fname == nullptr ||
           std::strstr(info.dli_fname, "libqarn_wrapper") == nullptr;
}

// The next definition of the function that `self` is, found by its own symbol name.
template <typename F>
F NextDefinition(F self) {
    Dl_info info{};
    // dladdr gives the symbol name as the linker knows it, so the lookup holds whether or not the
    // name is mangled. It needs the wrapper to be an exported symbol; otherwise the result is
    // null.
    if (dladdr(reinterpret_cast<void *>(self), &info) == 0 || info.dli_sname == nullptr)
        return nullptr;
    // RTLD_NEXT searches the libraries after this one in load order, which skips the wrapper
    // itself; a plain lookup could find the wrapper again and recurse.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, info.dli_sname));
}

}  // namespace

// The kernel layer is a shared library; these two stand in front of it (the test exports
// them), note what the program asks for and pass the call on.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPVOID securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
    // Looked up on the first call and kept for the rest of the process.
    static const auto next = NextDefinition(&CreateFileA);
    // The return address has to be taken in this function itself. Inside a helper, level 0 would
    // point back into this wrapper and every call would look like the program's.
    if (recording && FromTheProgram(__builtin_return_address(0)))
        opens.push_back({fileName, desiredAccess, shareMode, securityAttributes,
                         creationDisposition, flagsAndAttributes, templateFile});
    // With nothing to pass the call on to, the caller sees an ordinary failed open.
    if (next == nullptr) return INVALID_HANDLE_VALUE;
    return next(fileName, desiredAccess, shareMode, securityAttributes, creationDisposition,
                flagsAndAttributes, templateFile);
}

BOOL CloseHandle(HANDLE object) {
    static const auto next = NextDefinition(&CloseHandle);
    // Noted before the call is passed on, so a close that fails, such as one of a null handle, is
    // recorded too.
    if (recording && FromTheProgram(__builtin_return_address(0))) closes.push_back(object);
    return next != nullptr ? next(object) : FALSE;
}

namespace drivertest {
namespace {

std::string DeviceName(int slot) {
    // After escaping, slot 0 reads \\.\OrvDevUsb0.
    return "\\\\.\\OrvDevUsb" + std::to_string(slot);
}

class ReconnectTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        // Without this check a failed lookup would make each open fail and look like a missing
        // device.
        ASSERT_NE(NextDefinition(&CreateFileA), nullptr) << "the kernel's CreateFileA is not found";
    }
    void TearDown() override {
        // A failed assertion in Reconnect returns before it switches recording off, so it is
        // switched off here before the fixture closes its handles.
        recording = false;
        DriverTest::TearDown();
    }
    // Presses the button with the calls recorded afresh.
    void Reconnect() {
        opens.clear();
        closes.clear();
        recording = true;
        ASSERT_EQ(Click(kReconnectButton), 0);
        recording = false;
    }
    std::vector<std::string> OpenedNames() const {
        std::vector<std::string> names;
        for (const OpenCall &call : opens) names.push_back(call.name);
        return names;
    }
};

TEST_F(ReconnectTest, OpensWithExclusiveOverlappedReadWriteAccess) {
    StartModule();
    // StartModule has already reconnected once; this second press is the one recorded.
    Reconnect();
    ASSERT_EQ(opens.size(), 1u);
    const OpenCall &call = opens[0];
    EXPECT_EQ(call.name, DeviceName(0));
    // 0xC0000000 is the read bit 0x80000000 and the write bit 0x40000000 together. Below, a share
    // mode of 0 makes the open exclusive, and the flag 0x40000000 asks for overlapped requests.
    EXPECT_EQ(call.access, 0xC0000000u);
    EXPECT_EQ(call.share, 0u);
    EXPECT_EQ(call.security, nullptr);
    EXPECT_EQ(call.disposition, DWORD{OPEN_EXISTING});
    EXPECT_EQ(call.flags, 0x40000000u);
    EXPECT_EQ(call.templateFile, nullptr);
}

TEST_F(ReconnectTest, TheLowestSlotWinsAndEachReconnectClosesTheHandleItHeld) {
    emulator_ = std::make_unique<testsupport::EmulatorProcess>();
    ASSERT_TRUE(emulator_->ready());
    testsupport::TempDir traces;
    // A second device in the same directory, on slot 1 and with its own trace, which must end
    // without a single open.
    testsupport::ExtraEmulator second(emulator_->dir(), 1, {"--trace", traces.file("slot1.txt")});
    ASSERT_TRUE(second.ready());

    Reconnect();
    // The first press passes the initial null to CloseHandle; only INVALID_HANDLE_VALUE is
    // skipped, as the test without a device shows.
    EXPECT_EQ(closes, std::vector<HANDLE>{nullptr}) << "the zero held before the first reconnect";
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{DeviceName(0)});
    const HANDLE first = hDevice;
    ASSERT_NE(first, INVALID_HANDLE_VALUE);

    // The direct channel is connection 1 and the module's are 2 and 3. Waiting for 3 makes sure
    // that the second press gets number 4.
    ASSERT_TRUE(WaitForTrace(*emulator_, "OPEN c=3")) << "the module's two connections";
    Reconnect();
    EXPECT_EQ(closes, std::vector<HANDLE>{first});
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{DeviceName(0)});
    EXPECT_NE(hDevice, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WaitForTrace(*emulator_, "CLOSE c=1"));
    EXPECT_TRUE(WaitForTrace(*emulator_, "OPEN c=4")) << "a fresh direct connection";
    EXPECT_EQ(testsupport::ReadFileBytes(traces.file("slot1.txt")).find("OPEN"), std::string::npos);
}

TEST_F(ReconnectTest, TriesTheLowerSlotsFirst) {
    // The only device is on slot 5, so slots 0 to 4 fail first and the search ends at the sixth
    // open.
    emulator_ = std::make_unique<testsupport::EmulatorProcess>(std::vector<std::string>{}, 5);
    ASSERT_TRUE(emulator_->ready());
    Reconnect();
    EXPECT_EQ(OpenedNames(),
              (std::vector<std::string>{DeviceName(0), DeviceName(1), DeviceName(2), DeviceName(3),
                                        DeviceName(4), DeviceName(5)}));
    EXPECT_NE(hDevice, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WaitForTrace(*emulator_, "OPEN c=1"));
}

TEST_F(ReconnectTest, NoDeviceTriesAllAndAFurtherReconnectClosesNothing) {
    testsupport::TempDir empty;
    setenv("ORVDEV_DIR", empty.path().c_str(), 1);

    Reconnect();
    // Slots 0 to 127 are each tried once, in rising order, before the one message box appears.
    ASSERT_EQ(opens.size(), 128u);
    for (int slot = 0; slot < 128; ++slot) EXPECT_EQ(opens[slot].name, DeviceName(slot));
    EXPECT_EQ(hDevice, INVALID_HANDLE_VALUE);
    auto messages = qarn::ui::testing::TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "ERROR");
    EXPECT_EQ(messages[0].text, "No usb found");

    Reconnect();
    // The held value is now INVALID_HANDLE_VALUE, which is not closed. The lists were cleared by
    // the second press, so the 128 opens are its own.
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(opens.size(), 128u);
    EXPECT_EQ(qarn::ui::testing::TakeMessages().size(), 1u);
}

TEST_F(ReconnectTest, OtherEventsDoNothing) {
    StartModule();
    // Taken before the events, to show that none of them swaps or drops the open handle.
    const HANDLE held = hDevice;
    opens.clear();
    closes.clear();
    recording = true;
    for (int event : {0, 2, 3, EVENT_TIMER_TICK})
        EXPECT_EQ(RECONECT_F(ManualPanelHandle, kReconnectButton, event, nullptr, 0, 0), 0);
    recording = false;
    EXPECT_TRUE(opens.empty());
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(hDevice, held);
}

}  // namespace
}  // namespace drivertest
