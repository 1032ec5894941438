// Requests on a device handle against a fake module: what goes on the link and what
// the caller gets back.
#include <thread>
#include <vector>

#include "tests/platform/kernel/device_fixture.h"

namespace kerneltest {
namespace {

using qarn::devlink::MessageType;
// The control codes the tests issue, which must arrive in the Control message unchanged. Here
// kDeviceRequest goes with an 8-byte input record and mostly an output buffer, while kPipeReset
// goes without buffers. The test thread usually plays both sides: it issues an overlapped request,
// takes the message from the peer, completes it and then checks the record. Where the call itself
// blocks, a second thread has to play the module.
constexpr DWORD kDeviceRequest = 0x00220012;
constexpr DWORD kPipeReset = 0x0022001A;

using DeviceIo = DeviceTest;

TEST_F(DeviceIo, ControlCarriesInputThenOutputBufferAndReturnsTheData) {
    std::vector<std::uint8_t> in = Bytes({1, 0, 0x21, 0, 5, 0, 0, 0});
    // The output buffer starts with bytes of its own because they are sent too: the payload is the
    // 8 bytes of in followed by the 4 of out.
    std::vector<std::uint8_t> out = Bytes({0xEE, 0xDD, 0xCC, 0xBB});
    Overlapped o;
    DWORD returned = 77;
    ASSERT_FALSE(
        DeviceIoControl(device, kDeviceRequest, in.data(), 8, out.data(), 4, &returned, &o.ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(o.Status(), STATUS_PENDING);

    Message m = Expect(MessageType::Control);
    // Id 0 is what a Cancel message carries, so a request must not use it.
    EXPECT_NE(m.header.id, 0u);
    EXPECT_EQ(m.header.a, kDeviceRequest);
    EXPECT_EQ(m.header.b, 8u);
    std::vector<std::uint8_t> expected = in;
    expected.insert(expected.end(), {0xEE, 0xDD, 0xCC, 0xBB});
    EXPECT_EQ(m.payload, expected);

    peer.Complete(m.header.id, 0, 4, Bytes({9, 8, 7, 6}));
    ASSERT_TRUE(o.Signalled());
    DWORD transferred = 0;
    // No wait is asked for: once the event has been signalled, the result must already be in the
    // record.
    EXPECT_TRUE(GetOverlappedResult(device, &o.ov, &transferred, FALSE));
    EXPECT_EQ(transferred, 4u);
    EXPECT_EQ(out, Bytes({9, 8, 7, 6}));
}

TEST_F(DeviceIo, ControlWithoutBuffersCompletesEmpty) {
    Overlapped o;
    ASSERT_FALSE(DeviceIoControl(device, kPipeReset, nullptr, 0, nullptr, 0, nullptr, &o.ov));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    Message m = Expect(MessageType::Control);
    EXPECT_EQ(m.header.a, kPipeReset);
    EXPECT_EQ(m.header.b, 0u);
    EXPECT_TRUE(m.payload.empty());
    peer.Complete(m.header.id, 0, 0);
    ASSERT_TRUE(o.Signalled());
    // Starts at 99 so that the zero has to be written by the call.
    DWORD transferred = 99;
    EXPECT_TRUE(GetOverlappedResult(device, &o.ov, &transferred, FALSE));
    EXPECT_EQ(transferred, 0u);
}

TEST_F(DeviceIo, WriteSendsTheBytesAndReportsWhatWasTaken) {
    const std::vector<std::uint8_t> block = Sentinel(127);
    Overlapped o;
    ASSERT_FALSE(WriteFile(device, block.data(), 127, nullptr, &o.ov));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    Message m = Expect(MessageType::Write);
    EXPECT_EQ(m.payload, block);
    // Takes 100 of the 127 bytes. The caller must get the count of the completion, not the size
    // asked for, and a short write still succeeds.
    peer.Complete(m.header.id, 0, 100);
    ASSERT_TRUE(o.Signalled());
    DWORD transferred = 0;
    EXPECT_TRUE(GetOverlappedResult(device, &o.ov, &transferred, FALSE));
    EXPECT_EQ(transferred, 100u);
}

TEST_F(DeviceIo, ReadsCompleteInAnyOrder) {
    std::vector<std::uint8_t> first(4, 0), second(4, 0);
    Overlapped a, b;
    ASSERT_FALSE(ReadFile(device, first.data(), 4, nullptr, &a.ov));
    ASSERT_FALSE(ReadFile(device, second.data(), 4, nullptr, &b.ov));
    Message ma = Expect(MessageType::Read);
    Message mb = Expect(MessageType::Read);
    EXPECT_EQ(ma.header.a, 4u);
    EXPECT_NE(ma.header.id, mb.header.id);

    // Answers the second read first, so completions have to be matched by id; matching by order
    // would put the 2s into the first buffer.
    peer.Complete(mb.header.id, 0, 4, Bytes({2, 2, 2, 2}));
    ASSERT_TRUE(b.Signalled());
    // The first request must show no trace of the other completion, neither in its status nor in
    // its event.
    EXPECT_EQ(a.Status(), STATUS_PENDING);
    EXPECT_FALSE(a.SignalledNow());
    peer.Complete(ma.header.id, 0, 4, Bytes({1, 1, 1, 1}));
    ASSERT_TRUE(a.Signalled());
    EXPECT_EQ(first, Bytes({1, 1, 1, 1}));
    EXPECT_EQ(second, Bytes({2, 2, 2, 2}));
}

// However the stream is cut into pieces, and wherever a message falls in the I/O
// thread's buffer (across its end, larger than it), each completion reaches its own
// request whole.
TEST_F(DeviceIo, CompletionsSurviveAnySplitOfTheStream) {
    const std::vector<DWORD> sizes = {3, 100000, 40000, 300000};
    std::vector<std::vector<std::uint8_t>> buffers, payloads;
    // Sized once and never grown: Overlapped can't be copied, and the pending requests hold the
    // addresses of these records.
    std::vector<Overlapped> overlapped(sizes.size());
    std::vector<std::uint8_t> stream;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        // Growing the outer vector moves the inner ones, but their heap storage stays where it is,
        // so the pointers given to earlier reads remain valid.
        buffers.emplace_back(sizes[k], 0);
        payloads.emplace_back(sizes[k]);
        for (std::size_t i = 0; i < sizes[k]; ++i)
            payloads[k][i] = static_cast<std::uint8_t>(i * 7 + k + 1);
        ASSERT_FALSE(ReadFile(device, buffers[k].data(), sizes[k], nullptr, &overlapped[k].ov));
        qarn::devlink::Header h;
        h.type = static_cast<std::uint16_t>(MessageType::Completion);
        // Taking the Read message in each round pairs the id with buffer k; all four requests are
        // pending before any byte of an answer is sent.
        h.id = Expect(MessageType::Read).header.id;
        h.b = h.length = sizes[k];
        std::uint8_t raw[qarn::devlink::kHeaderSize];
        qarn::devlink::EncodeHeader(h, raw);
        stream.insert(stream.end(), raw, raw + sizeof raw);
        stream.insert(stream.end(), payloads[k].begin(), payloads[k].end());
    }
    std::size_t at = 0;
    // The first sends cut the stream after 1, 2, 7 and 31 bytes, and the fifth ends at 140031. The
    // rest of the more than 440003 bytes follows in one send, so pieces both split messages and
    // span several.
    for (std::size_t piece : {1, 1, 5, 24, 140000}) {
        peer.SendRaw(stream.data() + at, piece);
        at += piece;
    }
    peer.SendRaw(stream.data() + at, stream.size() - at);

    for (std::size_t k = 0; k < sizes.size(); ++k) {
        ASSERT_TRUE(overlapped[k].Signalled()) << "request " << k;
        // Read only after the event was signalled, when the host has finished with the record.
        EXPECT_EQ(overlapped[k].ov.InternalHigh, sizes[k]);
        EXPECT_TRUE(buffers[k] == payloads[k]) << "request " << k;
    }
}

TEST_F(DeviceIo, ShortReadReportsItsCountAndLeavesTheRestAlone) {
    std::vector<std::uint8_t> buffer = Sentinel(16);
    Overlapped o;
    ASSERT_FALSE(ReadFile(device, buffer.data(), 16, nullptr, &o.ov));
    Message m = Expect(MessageType::Read);
    EXPECT_EQ(m.header.a, 16u);
    peer.Complete(m.header.id, 0, 4, Bytes({5, 6, 7, 8}));
    ASSERT_TRUE(o.Signalled());
    DWORD transferred = 0;
    EXPECT_TRUE(GetOverlappedResult(device, &o.ov, &transferred, FALSE));
    EXPECT_EQ(transferred, 4u);
    // The first 4 bytes become 5, 6, 7, 8 and the other 12 must still hold the fill pattern. The
    // temporary vector in the copy lives until the end of its statement, so its iterator is valid
    // there.
    std::vector<std::uint8_t> expected = Sentinel(16);
    std::copy_n(Bytes({5, 6, 7, 8}).begin(), 4, expected.begin());
    EXPECT_EQ(buffer, expected);
}

TEST_F(DeviceIo, FailedCompletionGivesItsStatusAndCount) {
    std::vector<std::uint8_t> buffer(2, 0);
    Overlapped o;
    ASSERT_FALSE(ReadFile(device, buffer.data(), 2, nullptr, &o.ov));
    Message m = Expect(MessageType::Read);
    // An error status together with one byte of data: the call fails, but the count and the byte
    // still reach the caller.
    peer.Complete(m.header.id, ERROR_GEN_FAILURE, 1, Bytes({0x42}));
    ASSERT_TRUE(o.Signalled());
    DWORD transferred = 0;
    EXPECT_FALSE(GetOverlappedResult(device, &o.ov, &transferred, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_EQ(transferred, 1u);
    EXPECT_EQ(buffer[0], 0x42);
}

TEST_F(DeviceIo, OverlappedResultWithoutWaitSaysIncomplete) {
    std::vector<std::uint8_t> buffer(8);
    Overlapped o;
    ASSERT_FALSE(ReadFile(device, buffer.data(), 8, nullptr, &o.ov));
    // While the request is pending the count must be left alone, hence a value no 8-byte read
    // could report.
    DWORD transferred = 1234;
    EXPECT_FALSE(GetOverlappedResult(device, &o.ov, &transferred, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    EXPECT_EQ(transferred, 1234u);
    CancelIo(device);  // the record must outlive its request
}

// No event to wait on: the wait must follow the request itself.
TEST_F(DeviceIo, OverlappedResultWaitsForTheCompletion) {
    std::vector<std::uint8_t> buffer(3);
    Overlapped o(false);
    ASSERT_FALSE(ReadFile(device, buffer.data(), 3, nullptr, &o.ov));
    // The main thread is about to block in GetOverlappedResult, so the answer has to come from
    // another thread.
    std::thread module([&] {
        Message m;
        if (peer.Receive(m)) peer.Complete(m.header.id, 0, 3, Bytes({4, 5, 6}));
    });
    DWORD transferred = 0;
    const BOOL ok = GetOverlappedResult(device, &o.ov, &transferred, TRUE);
    // The thread uses peer and must be joined before it goes out of scope; destroying a joinable
    // std::thread ends the program.
    module.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(transferred, 3u);
    EXPECT_EQ(buffer, Bytes({4, 5, 6}));
}

TEST_F(DeviceIo, OverlappedResultRefusesARecordNeverIssued) {
    Overlapped o;
    // Makes the record look pending although no request stands behind it. Waiting on it would
    // never end, so the status field alone can't be what decides.
    o.ov.Internal = STATUS_PENDING;
    EXPECT_FALSE(GetOverlappedResult(device, &o.ov, nullptr, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Requests without an OVERLAPPED, answered by a module thread as soon as they arrive.
struct SyncCase {
    const char *name;
    bool control;  // a control request with a data stage to the host, else a read
    // Sent by the module and, when the call fails, expected back unchanged as the last error.
    std::uint32_t status;
    // Used three ways: the count in the completion, the size of its payload and the count the
    // caller must receive.
    std::uint32_t bytes;
    BOOL result;
};

void PrintTo(const SyncCase &c, std::ostream *os) {
    *os << c.name;
}

class SynchronousRequest : public DeviceTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SynchronousRequest, WaitsAndReturnsTheCompletion) {
    const SyncCase &c = GetParam();
    std::thread module([&] {
        Message m;
        if (!peer.Receive(m)) return;
        std::vector<std::uint8_t> payload(c.bytes, 0x5A);
        peer.Complete(m.header.id, c.status, c.bytes, payload);
    });
    // Filled with zeros, so that 0x5A can only come from the payload.
    std::vector<std::uint8_t> buffer(8, 0);
    std::uint8_t record[8] = {1, 0, 2, 0, 0, 0, 0, 0};
    DWORD done = 999;
    const BOOL result = c.control ? DeviceIoControl(device, kDeviceRequest, record, 8,
                                                    buffer.data(), 8, &done, nullptr)
                                  : ReadFile(device, buffer.data(), 8, &done, nullptr);
    // Read straight after the request, before join or anything else on this thread can change it.
    const DWORD error = GetLastError();
    module.join();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(done, c.bytes);
    // The last error means something only after a failed call, so it is not compared on success.
    if (!c.result) {
        EXPECT_EQ(error, c.status);
    }
    // In ReadShort exactly 3 of the 8 bytes must be 0x5A: fewer means lost data, more means a
    // write past the count.
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x5A), static_cast<long>(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, SynchronousRequest,
    ::testing::Values(SyncCase{"ReadFull", false, 0, 8, TRUE},
                      SyncCase{"ReadShort", false, 0, 3, TRUE},
                      SyncCase{"ReadFailed", false, ERROR_GEN_FAILURE, 0, FALSE},
                      SyncCase{"ControlFull", true, 0, 8, TRUE},
                      SyncCase{"ControlRefused", true, ERROR_NOT_SUPPORTED, 0, FALSE}),
    [](const auto &test) { return std::string(test.param.name); });

// The output buffer of a control goes out as it stood when the call was made, even
// when the completion that overwrites it comes back at once.
TEST_F(DeviceIo, ControlSendsTheOutputBufferAsItWasAtTheCall) {
    // Answers each request with the output buffer it received, every byte raised by one. The
    // thread ends after 200 requests or when Receive fails.
    std::thread module([&] {
        for (int k = 0; k < 200; ++k) {
            Message m;
            if (!peer.Receive(m)) return;
            // Skips the input record at the front of the payload, leaving the 256 bytes of the
            // output buffer.
            std::vector<std::uint8_t> answer(m.payload.begin() + m.header.b, m.payload.end());
            for (auto &byte : answer) byte = static_cast<std::uint8_t>(byte + 1);
            peer.Complete(m.header.id, 0, static_cast<std::uint32_t>(answer.size()), answer);
        }
    });
    std::uint8_t record[8] = {};
    std::vector<std::uint8_t> stage(256);
    bool allRight = true;
    for (int k = 0; k < 200 && allRight; ++k) {
        // The pattern shifts with k, so bytes left from an earlier round don't match. For k = 3,
        // byte 10 goes out as 13 and must come back as 14; values wrap at 256 on both sides.
        for (std::size_t i = 0; i < stage.size(); ++i) stage[i] = static_cast<std::uint8_t>(i + k);
        DWORD done = 0;
        allRight =
            DeviceIoControl(device, kDeviceRequest, record, 8, stage.data(), 256, &done, nullptr) &&
            done == 256;
        // A byte read from stage after the answer had begun to overwrite it would come back
        // changed and fail here.
        for (std::size_t i = 0; i < stage.size() && allRight; ++i)
            allRight = stage[i] == static_cast<std::uint8_t>(i + k + 1);
    }
    // After an early stop the module thread still expects requests that will not come; dropping
    // the link ends its Receive, so that join can return.
    if (!allRight) peer.Drop();
    module.join();
    EXPECT_TRUE(allRight);
}

TEST_F(DeviceIo, BadBuffersAreRefusedBeforeAnythingIsSent) {
    Overlapped o;
    // A null buffer is refused because the size is not 0; kPipeReset elsewhere passes null with
    // size 0 and is accepted.
    EXPECT_FALSE(ReadFile(device, nullptr, 4, nullptr, &o.ov));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(DeviceIoControl(device, kDeviceRequest, nullptr, 8, nullptr, 0, nullptr, &o.ov));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The buffer is just the record o, far from the size claimed, so the length has to be refused
    // before anything is stored.
    EXPECT_FALSE(ReadFile(device, &o, qarn::devlink::kMaxPayload + 1, nullptr, &o.ov));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    std::uint8_t byte = 0;
    ASSERT_FALSE(WriteFile(device, &byte, 1, nullptr, &o.ov));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    // Had a refused call been sent, a Read or Control would come first.
    Expect(MessageType::Write);  // the first message is the one valid request
    // byte and o are locals, so the request must end before the function does.
    CancelIo(device);
}

TEST(KernelHandles, DeviceCallsOnOtherHandlesFail) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::uint8_t buffer[4];
    OVERLAPPED ov{};
    // Null, the invalid value and a real handle of another kind: a handle has to be a device, not
    // merely exist. The cast on nullptr gives the list one element type.
    for (HANDLE h : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, event}) {
        // Clears the code left by the previous handle, so the first check sees an error set by
        // this call.
        SetLastError(0);
        EXPECT_FALSE(ReadFile(h, buffer, 4, nullptr, &ov));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(DeviceIoControl(h, kPipeReset, nullptr, 0, nullptr, 0, nullptr, &ov));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(CancelIo(h));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    CloseHandle(event);
}

}  // namespace
}  // namespace kerneltest
