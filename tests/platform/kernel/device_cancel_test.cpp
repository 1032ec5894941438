// Ends of requests other than their completion: cancellation, closing the handle, and
// a module that vanishes or breaks the framing.
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "tests/platform/kernel/device_fixture.h"

namespace kerneltest {
namespace {

using qarn::devlink::MessageType;
using DeviceEnd = DeviceTest;

// A read whose buffer and record are watched for writes after the request ended.
struct WatchedRead {
    // The pending request holds the addresses of this buffer and of o.ov, so a WatchedRead must
    // stay in place until its request has ended.
    std::vector<std::uint8_t> buffer = Sentinel(64);
    Overlapped o;

    // An overlapped read that was accepted returns FALSE with ERROR_IO_PENDING; any other result
    // means there is no pending request to test.
    bool Issue(HANDLE device) {
        return !ReadFile(device, buffer.data(), 64, nullptr, &o.ov) &&
               GetLastError() == ERROR_IO_PENDING;
    }
    // Marks the record so that any later write to it shows.
    void Mark() {
        // Internal holds the status and InternalHigh the byte count, the two fields a completion
        // writes. Call this only after the status has been checked, as it is lost here.
        o.ov.Internal = 0x5EED;
        o.ov.InternalHigh = 0x5EED;
    }
    // Needs Mark first, and the event's earlier signal must have been consumed by a wait. The
    // event resets itself after one successful wait, so a signal found here is a second one.
    bool Untouched() {
        return buffer == Sentinel(64) && o.ov.Internal == 0x5EED && o.ov.InternalHigh == 0x5EED &&
               !o.SignalledNow();
    }
};

// The link still works and has dealt with everything sent before: a fresh read completes.
void ExpectLinkWorks(FakePeer &peer, HANDLE device) {
    std::uint8_t byte = 0;
    Overlapped o;
    ASSERT_FALSE(ReadFile(device, &byte, 1, nullptr, &o.ov));
    Message m;
    // Skips messages still queued from the test, such as the Cancel that CancelIo sends, until the
    // Read just issued turns up.
    while (peer.Receive(m) && m.header.type != static_cast<std::uint16_t>(MessageType::Read)) {
    }
    peer.Complete(m.header.id, 0, 1, Bytes({0x77}));
    ASSERT_TRUE(o.Signalled());
    EXPECT_EQ(byte, 0x77);
}

// Both requests must have reached the peer before the cancel, so that their ids are known and can
// be answered too late.
TEST_F(DeviceEnd, CancelIoAbortsPendingReadsAndIgnoresLateCompletions) {
    WatchedRead a, b;
    ASSERT_TRUE(a.Issue(device));
    ASSERT_TRUE(b.Issue(device));
    const std::uint32_t idA = Expect(MessageType::Read).header.id;
    const std::uint32_t idB = Expect(MessageType::Read).header.id;

    EXPECT_TRUE(CancelIo(device));
    for (WatchedRead *r : {&a, &b}) {
        // Looks without waiting: CancelIo has to finish the requests before it returns. The look
        // also consumes the signal, which Untouched relies on later.
        EXPECT_TRUE(r->o.SignalledNow());
        EXPECT_EQ(r->o.Status(), ERROR_OPERATION_ABORTED);
        DWORD transferred = 5;
        // Asks to wait although the event has already been reset, so the call must see from the
        // record that the request has ended.
        EXPECT_FALSE(GetOverlappedResult(device, &r->o.ov, &transferred, TRUE));
        EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
        EXPECT_EQ(transferred, 0u);
        EXPECT_EQ(r->buffer, Sentinel(64));
        r->Mark();
    }
    // The Cancel carries id 0, neither of the two request ids.
    const Message cancel = Expect(MessageType::Cancel);
    EXPECT_EQ(cancel.header.id, 0u);

    // The payloads of 1s and 2s differ from the fill pattern, so a late copy into either buffer
    // would show. The read in ExpectLinkWorks is answered on the same stream after these two, so
    // once it completes they have been handled.
    peer.Complete(idA, 0, 64, std::vector<std::uint8_t>(64, 1));
    peer.Complete(idB, 0, 64, std::vector<std::uint8_t>(64, 2));
    ExpectLinkWorks(peer, device);
    EXPECT_TRUE(a.Untouched());
    EXPECT_TRUE(b.Untouched());
}

TEST_F(DeviceEnd, CancelIoIsNotHeldUpByAPeerStalledMidMessage) {
    WatchedRead r;
    ASSERT_TRUE(r.Issue(device));
    const std::uint32_t id = Expect(MessageType::Read).header.id;

    qarn::devlink::Header header;
    header.type = static_cast<std::uint16_t>(MessageType::Completion);
    header.id = id;
    header.b = 64;
    // Announces 64 bytes while only 32 follow for now, leaving the host in the middle of a
    // message.
    header.length = 64;
    const std::vector<std::uint8_t> payload(64, 3);
    peer.SendHeader(header);
    peer.SendRaw(payload.data(), 32);
    // Gives the I/O thread a moment to be inside the payload; the result does not
    // depend on whether it got there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // Runs on another thread so that the test can limit the wait to 5 seconds and still send the
    // missing half.
    auto cancel = std::async(std::launch::async, [&] { return CancelIo(device); });
    const bool returned = cancel.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    peer.SendRaw(payload.data() + 32, 32);  // frees a host that waited for the rest
    // Asserted only after the rest has been sent: the destructor of a future from std::async waits
    // for its thread, so leaving earlier with CancelIo blocked would hang the test.
    ASSERT_TRUE(returned) << "CancelIo waited for the rest of a message";
    EXPECT_TRUE(cancel.get());
    EXPECT_EQ(r.o.Status(), ERROR_OPERATION_ABORTED);
    // The 32 bytes that did arrive must not have reached the caller's buffer.
    EXPECT_EQ(r.buffer, Sentinel(64));
    ASSERT_TRUE(r.o.SignalledNow());
    r.Mark();
    // The rest of the cancelled message has to be read and dropped as payload; otherwise the next
    // header would be taken from the middle of it and this read would fail.
    ExpectLinkWorks(peer, device);
    EXPECT_TRUE(r.Untouched());
}

// Nothing orders the two threads, so the cancel may come before or during the wait; both must end
// with the same error.
TEST_F(DeviceEnd, CancelIoReleasesAWaitForTheResult) {
    WatchedRead r;
    ASSERT_TRUE(r.Issue(device));
    Expect(MessageType::Read);
    auto result = std::async(std::launch::async, [&] {
        const BOOL ok = GetOverlappedResult(device, &r.o.ov, nullptr, TRUE);
        // The last error is kept per thread, so it has to be read on the thread that made the call
        // and handed back with the result.
        return std::make_pair(ok, GetLastError());
    });
    EXPECT_TRUE(CancelIo(device));
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [ok, error] = result.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_OPERATION_ABORTED);
}

TEST_F(DeviceEnd, CloseHandleAbortsPendingAndHangsUp) {
    WatchedRead r;
    ASSERT_TRUE(r.Issue(device));
    Expect(MessageType::Read);
    EXPECT_TRUE(CloseHandle(device));
    // The closing call itself finishes the request, so no wait is needed here.
    EXPECT_TRUE(r.o.SignalledNow());
    EXPECT_EQ(r.o.Status(), ERROR_OPERATION_ABORTED);
    EXPECT_TRUE(peer.SeesEndOfStream());

    std::uint8_t byte;
    EXPECT_FALSE(ReadFile(device, &byte, 1, nullptr, &r.o.ov));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(device));
    // Keeps TearDown from closing the handle a second time.
    device = INVALID_HANDLE_VALUE;
}

TEST_F(DeviceEnd, VanishedPeerFailsPendingAndEveryLaterRequest) {
    WatchedRead a, b;
    ASSERT_TRUE(a.Issue(device));
    ASSERT_TRUE(b.Issue(device));
    Expect(MessageType::Read);
    Expect(MessageType::Read);
    peer.Drop();
    for (WatchedRead *r : {&a, &b}) {
        // Waits, unlike after CancelIo: the loss is noticed on the host's side some time after
        // Drop, not inside a call made here.
        ASSERT_TRUE(r->o.Signalled());
        EXPECT_EQ(r->o.Status(), ERROR_DEVICE_NOT_CONNECTED);
        EXPECT_EQ(r->buffer, Sentinel(64));
    }
    Overlapped o;
    std::uint8_t byte;
    EXPECT_FALSE(ReadFile(device, &byte, 1, nullptr, &o.ov));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    // A request refused at the start fails through its return value alone; its event is never
    // signalled.
    EXPECT_FALSE(o.SignalledNow());
    EXPECT_FALSE(DeviceIoControl(device, 0x0022001A, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    // Cancelling on a dead link with nothing pending still succeeds.
    EXPECT_TRUE(CancelIo(device));
}

// Without an OVERLAPPED the caller is blocked inside ReadFile, so the lost link has to wake it
// with an error.
TEST_F(DeviceEnd, SynchronousRequestEndsWhenThePeerVanishes) {
    auto result = std::async(std::launch::async, [&] {
        std::uint8_t byte;
        DWORD read = 0;
        const BOOL ok = ReadFile(device, &byte, 1, &read, nullptr);
        return std::make_pair(ok, GetLastError());
    });
    Expect(MessageType::Read);
    peer.Drop();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [ok, error] = result.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_DEVICE_NOT_CONNECTED);
}

// What a broken module sends in answer to a pending 64-byte read, a 4-byte write, or a
// command that asks for 2 bytes to the host.
enum class Issued { Read, Write, CommandToHost };

struct BrokenCase {
    const char *name;
    Issued issued;
    // A function and not fixed bytes, because the answer must name the id of a request that exists
    // only once the test runs.
    std::vector<std::uint8_t> (*message)(std::uint32_t id);
};

void PrintTo(const BrokenCase &c, std::ostream *os) {
    *os << c.name;
}

// The payload size is independent of h.length, so a case can send fewer bytes than its header
// announces. The payload bytes are zeros.
std::vector<std::uint8_t> Encoded(const qarn::devlink::Header &h, std::size_t payload = 0) {
    std::vector<std::uint8_t> bytes(qarn::devlink::kHeaderSize + payload, 0);
    qarn::devlink::EncodeHeader(h, bytes.data());
    return bytes;
}

// Byte count and payload length agree here; the cases that need a contradiction change a field
// afterwards.
qarn::devlink::Header CompletionOf(std::uint32_t id, std::uint32_t bytes) {
    qarn::devlink::Header h;
    h.type = static_cast<std::uint16_t>(MessageType::Completion);
    h.id = id;
    h.b = bytes;
    h.length = bytes;
    return h;
}

const BrokenCase kBrokenCases[] = {
    {"Garbage", Issued::Read,
     [](std::uint32_t) { return std::vector<std::uint8_t>(qarn::devlink::kHeaderSize, 0xFF); }},
    {"WrongVersion", Issued::Read,
     [](std::uint32_t id) {
         // No bytes are counted or carried, so the version is the only thing to object to.
         qarn::devlink::Header h = CompletionOf(id, 0);
         h.version = 2;
         return Encoded(h);
     }},
    {"LongerThanRequested", Issued::Read,
     [](std::uint32_t id) { return Encoded(CompletionOf(id, 65), 65); }},
    {"HostMessageFromModule", Issued::Read,
     [](std::uint32_t id) {
         // Read is a request the host sends, so it has no meaning coming from the module even with
         // a valid id.
         qarn::devlink::Header h;
         h.type = static_cast<std::uint16_t>(MessageType::Read);
         h.id = id;
         return Encoded(h);
     }},
    {"PendingStatus", Issued::Read,
     [](std::uint32_t id) {
         // Stored as it is, this status would make a finished request look as if it were still
         // running.
         qarn::devlink::Header h = CompletionOf(id, 0);
         h.a = static_cast<std::uint32_t>(STATUS_PENDING);
         return Encoded(h);
     }},
    {"WriteCompletionWithPayload", Issued::Write,
     [](std::uint32_t id) { return Encoded(CompletionOf(id, 4), 4); }},
    {"PayloadBeyondTheLimit", Issued::Read,
     [](std::uint32_t id) {
         // Only the header is sent. The host must refuse on the announced length alone, since
         // waiting for the payload would never end.
         qarn::devlink::Header h = CompletionOf(id, 0);
         h.b = h.length = qarn::devlink::kMaxPayload + 1;
         return Encoded(h);
     }},
    // Reported but never sent: the caller would take what its buffer held for data.
    {"ReadCountedWithoutData", Issued::Read,
     [](std::uint32_t id) {
         qarn::devlink::Header h = CompletionOf(id, 64);
         h.length = 0;
         return Encoded(h);
     }},
    {"ReadCarryingPartOfItsCount", Issued::Read,
     [](std::uint32_t id) {
         // The 10 announced bytes do arrive, so the message is whole; the fault is that it counts
         // 64.
         qarn::devlink::Header h = CompletionOf(id, 64);
         h.length = 10;
         return Encoded(h, 10);
     }},
    {"CommandCarryingPartOfItsData", Issued::CommandToHost,
     [](std::uint32_t id) {
         qarn::devlink::Header h = CompletionOf(id, 2);
         h.length = 1;
         return Encoded(h, 1);
     }},
    {"CommandCountedWithoutData", Issued::CommandToHost,
     [](std::uint32_t id) {
         qarn::devlink::Header h = CompletionOf(id, 2);
         h.length = 0;
         return Encoded(h);
     }},
};

class BrokenPeer : public DeviceTest, public ::testing::WithParamInterface<BrokenCase> {};

// Issues one request of the kind the case names, answers it with the broken message and expects
// the same end as for a lost peer. The answer uses the id of the request received, so it is the
// message that is refused, not an unknown id.
TEST_P(BrokenPeer, IsTreatedAsVanished) {
    const BrokenCase &c = GetParam();
    WatchedRead r;
    std::uint8_t block[4] = {1, 2, 3, 4};
    // A single sample, as the module library asks for one.
    std::uint8_t toHost[8] = {1, 0, 0x45, 0, 0, 0, 0, 0};
    switch (c.issued) {
        case Issued::Read:
            ASSERT_TRUE(r.Issue(device));
            break;
        case Issued::Write:
            ASSERT_FALSE(WriteFile(device, block, 4, nullptr, &r.o.ov));
            break;
        case Issued::CommandToHost:
            // Offers only the first 2 bytes of the watched buffer for output, which lets the check
            // of all 64 also see writes past them.
            ASSERT_FALSE(DeviceIoControl(device, 0x00220012, toHost, 8, r.buffer.data(), 2, nullptr,
                                         &r.o.ov));
            break;
    }
    Message m;
    // Uses Receive rather than Expect, because the message type depends on the case.
    ASSERT_TRUE(peer.Receive(m));
    const std::vector<std::uint8_t> bytes = c.message(m.header.id);
    peer.SendRaw(bytes.data(), bytes.size());

    ASSERT_TRUE(r.o.Signalled());
    EXPECT_EQ(r.o.Status(), ERROR_DEVICE_NOT_CONNECTED);
    // None of the bad payload may be copied, not even the part that would fit, such as 64 of the
    // 65 bytes in LongerThanRequested.
    EXPECT_EQ(r.buffer, Sentinel(64));
    // Here the host itself hangs up: after a broken message there is no telling where the next one
    // starts.
    EXPECT_TRUE(peer.SeesEndOfStream());
    Overlapped later;
    EXPECT_FALSE(ReadFile(device, block, 4, nullptr, &later.ov));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
}

INSTANTIATE_TEST_SUITE_P(Kernel, BrokenPeer, ::testing::ValuesIn(kBrokenCases),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kerneltest
