// The byte-stream routines and the CRC of the command blocks.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstring>
#include <string>
#include <vector>

#include "driver/byte_stream.h"
#include "driver/commands.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/shared_state.h"
#include "tests/driver/driver_fixture.h"

namespace drivertest {
namespace {

// A named input with its expected CRC; the name labels the case in the test's output.
struct CrcCase {
    const char *name;
    std::vector<BYTE> bytes;
    WORD crc;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the
// structure's raw bytes.
void PrintTo(const CrcCase &c, std::ostream *os) {
    *os << c.name;
}

std::vector<BYTE> Text(const char *text) {
    return {text, text + std::strlen(text)};
}

// Counts from 0 up to count - 1, so Counting(255) ends with 254, like Python's range(255).
std::vector<BYTE> Counting(int count) {
    std::vector<BYTE> bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<BYTE>(i));
    return bytes;
}

// python3 -c 'import binascii; print(hex(binascii.crc_hqx(DATA, 0)))' for each DATA:
// b"123456789", b"abc", b"", bytes(range(255)), bytes([0xFF] * 255).
const CrcCase kCrcCases[] = {
    {"CheckValue", Text("123456789"), 0x31C3},
    {"Abc", Text("abc"), 0x9DD6},
    {"Empty", {}, 0x0000},
    {"Counting255", Counting(255), 0x0530},
    {"AllOnes255", std::vector<BYTE>(255, 0xFF), 0xDA6E},
};

class CrcTest : public ::testing::TestWithParam<CrcCase> {};

TEST_P(CrcTest, MatchesXmodem) {
    const CrcCase &c = GetParam();
    // The length is passed as a BYTE, so 255 is the longest input a case can have: 256 would
    // arrive as 0.
    EXPECT_EQ(CRC_Calc16(c.bytes.data(), static_cast<BYTE>(c.bytes.size())), c.crc);
}

INSTANTIATE_TEST_SUITE_P(Crc, CrcTest, ::testing::ValuesIn(kCrcCases), CaseName());

// A transfer started by hand, with its own event, cancelled and closed at the end.
class StartedTransfer {
  public:
    // An auto-reset event, not signalled at first.
    StartedTransfer() { overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr); }
    // The transfer may still be pending, and until it ends the system can write to the buffer and
    // the OVERLAPPED. It is therefore cancelled before the event is closed. The handle is checked
    // because some tests replace hDevice with null or the invalid value.
    ~StartedTransfer() {
        if (hDevice != nullptr && hDevice != INVALID_HANDLE_VALUE) CancelIo(hDevice);
        CloseHandle(overlapped.hEvent);
    }
    // Copying is ruled out: two objects would close the same event, and a pending transfer refers
    // to the address of the original.
    StartedTransfer(const StartedTransfer &) = delete;
    StartedTransfer &operator=(const StartedTransfer &) = delete;

    OVERLAPPED overlapped{};
    BYTE buffer[16] = {};
    DWORD count = 4;
    DWORD done = 0;
};

// Write and Read have the same signature so that the refusal table can hold either as a function
// pointer. Without withCount, the routine gets a null count.
int Write(StartedTransfer &t, bool withCount) {
    return WriteData(t.buffer, withCount ? &t.count : nullptr, &t.done, &t.overlapped);
}
int Read(StartedTransfer &t, bool withCount) {
    return ReadData(t.buffer, withCount ? &t.count : nullptr, &t.done, &t.overlapped);
}

// The state of hDevice for a case: left as opened, set to INVALID_HANDLE_VALUE, or set to null.
// The last two must fail with different error numbers.
enum class Handle { Open, None, NeverOpened };

struct RefusalCase {
    const char *name;
    int (*start)(StartedTransfer &, bool);
    bool withCount;
    Handle handle;
    int error;
};

void PrintTo(const RefusalCase &c, std::ostream *os) {
    *os << c.name;
}

const RefusalCase kRefusals[] = {
    {"WriteWithoutACount", Write, false, Handle::Open, 1000},
    {"ReadWithoutACount", Read, false, Handle::Open, 1000},
    {"WriteWithNoDevice", Write, true, Handle::None, 1004},
    {"ReadWithNoDevice", Read, true, Handle::None, 1004},
    {"WriteRefusedByTheSystem", Write, true, Handle::NeverOpened, 1212},
    {"ReadRefusedByTheSystem", Read, true, Handle::NeverOpened, 1211},
};

class StreamRefusalTest : public DriverTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StreamRefusalTest, FailsWithItsNumberAndSendsNothing) {
    const RefusalCase &c = GetParam();
    StartModule();
    const HANDLE opened = hDevice;
    if (c.handle == Handle::None) hDevice = INVALID_HANDLE_VALUE;
    if (c.handle == Handle::NeverOpened) hDevice = nullptr;
    {
        // The inner block ends the transfer object's life while hDevice still has the case's
        // value, so its destructor skips CancelIo for a null or invalid handle. The real handle is
        // put back only afterwards.
        StartedTransfer t;
        EXPECT_EQ(c.start(t, c.withCount), 0);
        EXPECT_EQ(LastErrorNumber, c.error);
    }
    // A command after it: the emulator sees a connection's messages in order.
    hDevice = opened;
    BYTE reply[2] = {};
    ASSERT_EQ(GetArray(reply, 2, 0), 0);
    EXPECT_FALSE(TraceHas(emulator_->trace(), "READ "));
    EXPECT_FALSE(TraceHas(emulator_->trace(), "WRITE "));
}

INSTANTIATE_TEST_SUITE_P(Stream, StreamRefusalTest, ::testing::ValuesIn(kRefusals), CaseName());

TEST_F(DriverTest, APendingReadIsASuccess) {
    StartModule();
    StartedTransfer t;
    // Starting the read counts as success although no data has come. The destructor of t cancels
    // the read when the test ends.
    EXPECT_EQ(Read(t, true), 1);
    EXPECT_EQ(LastErrorNumber, 10000);
    EXPECT_TRUE(WaitForTrace(*emulator_, "READ c=1 id="));
}

TEST_F(DriverTest, SyncReadOnAQuietModuleTimesOutAndIsCancelled) {
    StartModule();
    BYTE buffer[4] = {};
    DWORD count = 4;
    EXPECT_EQ(SyncReadData(buffer, &count, 1000), 0);
    EXPECT_EQ(LastErrorNumber, 1000);
    EXPECT_EQ(count, 4u);
    EXPECT_TRUE(WaitForTrace(*emulator_, "CANCEL c=1 dropped=1"));
}

TEST_F(DriverTest, SyncWriteGivesTheCountTheModuleTook) {
    // With after=1 the first write goes through whole and the second is cut short, so one test
    // sees both a full count of 10 and a partial count of 5.
    StartModule({"--fault", "short:write,after=1"});
    BYTE bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    DWORD count = 10;
    EXPECT_EQ(SyncWriteData(bytes, &count, 1000), 1);
    EXPECT_EQ(count, 10u);
    EXPECT_TRUE(TraceHas(emulator_->trace(), "len=10 data=0102030405060708090A"));

    // The count goes in as the length to send and comes back as the length taken, so it is loaded
    // again before the next call.
    count = 10;
    EXPECT_EQ(SyncWriteData(bytes, &count, 1000), 1);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(LastErrorNumber, 10000);
}

// A completion that reports an error is no success, whatever count it gives.
TEST_F(DriverTest, SyncTransfersCompletedWithAnErrorFail) {
    StartModule({"--fault", "refuse:read", "--fault", "refuse:write"});
    BYTE buffer[4] = {};
    DWORD count = 4;
    EXPECT_EQ(SyncReadData(buffer, &count, 1000), 0);
    EXPECT_EQ(LastErrorNumber, 1000);
    count = 4;
    EXPECT_EQ(SyncWriteData(buffer, &count, 1000), 0);
    EXPECT_EQ(LastErrorNumber, 1000);
}

class BlockCommandTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        // Gives 1, 4, 7 and so on, wrapping at 256: index 85 gives 256, stored as 0. The 126
        // values are all different, so a shifted or swapped byte would show in the trace.
        for (int i = 0; i < 126; ++i) data_[i] = static_cast<BYTE>(3 * i + 1);
    }
    BYTE data_[126] = {};
    BYTE reply_[8] = {};
};

TEST_F(BlockCommandTest, ChecksumCommandSends127BytesAndGetsTheirCrc) {
    StartModule();
    EXPECT_EQ(LsitBigCommand(0x117, 4, data_, reply_), 0);

    // The expected block: 0xA5, the low byte of the command (0x117 goes out as 0x17), then 125
    // bytes of data. The last of the 126 bytes in data_ is not sent.
    BYTE sent[127] = {0xA5, 0x17};
    std::memcpy(sent + 2, data_, 125);
    EXPECT_TRUE(TraceHas(emulator_->trace(), "len=127 data=" + Hex(sent, sizeof sent)));
    EXPECT_EQ(reply_[0], 0x5A);
    EXPECT_EQ(reply_[1], 0x17);
    // The CRC comes back low byte first and covers all 127 bytes, the two leading ones included.
    EXPECT_EQ(reply_[2] | (reply_[3] << 8), CRC_Calc16(sent, sizeof sent));
}

TEST_F(BlockCommandTest, AReplyShorterThanAskedFails) {
    StartModule();
    // The same command succeeds when four bytes are asked for; asking for six must fail instead of
    // accepting a partial reply.
    EXPECT_EQ(LsitBigCommand(0x17, 6, data_, reply_), 1);
}

TEST_F(BlockCommandTest, NoReplyFails) {
    StartModule({"--fault", "stall:read"});
    EXPECT_EQ(LsitBigCommand(0x17, 4, data_, reply_), 1);
    EXPECT_EQ(LastErrorNumber, 1000);
}

// The block write gives up after its limit of 5 s instead of waiting for ever.
TEST_F(BlockCommandTest, ABlockTheModuleNeverTakesGivesUp) {
    StartModule({"--fault", "stall:write"});
    EXPECT_EQ(LsitBigCommand(0x17, 4, data_, reply_), 1);
    EXPECT_EQ(LastErrorNumber, 1000);
    EXPECT_TRUE(WaitForTrace(*emulator_, "CANCEL c=1 dropped=1"));
    EXPECT_FALSE(TraceHas(emulator_->trace(), "READ "));
}

TEST_F(BlockCommandTest, TheStopButtonEndsABlockWriteThatWaits) {
    StartModule({"--fault", "stall:write"});
    // The timer has to be set before the call, which does not return until the write ends. It can
    // fire only if the wait goes on handling events, and 150 ms is well inside the 5 s limit, so
    // it is the button that ends the write.
    QTimer::singleShot(150, [] { qarn::ui::testing::Click(ManualPanelHandle, kStopButton); });
    EXPECT_EQ(LsitBigCommand(0x17, 4, data_, reply_), 1);
    EXPECT_EQ(LastErrorNumber, 1000);
    EXPECT_TRUE(WaitForTrace(*emulator_, "CANCEL c=1 dropped=1"));
    EXPECT_EQ(AcquisitionBusy, 0);
    EXPECT_EQ(StopCommandFlag, 0);
}

TEST_F(BlockCommandTest, NoDeviceFails) {
    // No module is started here: the invalid handle alone must make the command fail.
    hDevice = INVALID_HANDLE_VALUE;
    EXPECT_EQ(LsitBigCommand(0x17, 4, data_, reply_), 1);
    EXPECT_EQ(LastErrorNumber, 1004);
}

}  // namespace
}  // namespace drivertest
