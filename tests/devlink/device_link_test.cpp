// The framing codec: byte order, and which headers a peer may send.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "devlink/completion_status.h"
#include "devlink/device_link.h"
#include "devlink/module_commands.h"

namespace {

using qarn::devlink::Header;
using qarn::devlink::MessageType;

// Leaves magic and version at the defaults of Header, which therefore must be the ones
// DecodeHeader accepts; the With... helpers below overwrite one field at a time.
Header Make(MessageType type, std::uint32_t id, std::uint32_t a, std::uint32_t b,
            std::uint32_t length) {
    Header h;
    h.type = static_cast<std::uint16_t>(type);
    h.id = id;
    h.a = a;
    h.b = b;
    h.length = length;
    return h;
}

// Golden bytes from Python:
//   struct.pack('<IHHIIII', 0x4B4C4451, 0x81, 1, 0x01020304, 995, 16384, 16384)
TEST(DeviceLinkCodec, EncodesLittleEndianInFieldOrder) {
    // The fields take 4 + 2 + 2 + 4 * 4 = 24 bytes, lowest byte first: type 0x81 gives 81 00,
    // status 995 = 0x3E3 gives E3 03 00 00, and 16384 = 0x4000 gives 00 40 00 00.
    const std::uint8_t expected[qarn::devlink::kHeaderSize] = {
        0x51, 0x44, 0x4C, 0x4B, 0x81, 0x00, 0x01, 0x00, 0x04, 0x03, 0x02, 0x01,
        0xE3, 0x03, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00};
    std::uint8_t raw[qarn::devlink::kHeaderSize];
    qarn::devlink::EncodeHeader(Make(MessageType::Completion, 0x01020304, 995, 16384, 16384), raw);
    EXPECT_EQ(std::memcmp(raw, expected, sizeof raw), 0);
    // The magic is chosen so that it reads as text on the wire, which holds only with the low byte
    // first.
    EXPECT_EQ(std::memcmp(raw, "QDLK", 4), 0);
}

struct HeaderCase {
    const char *name;
    Header header;
    bool valid;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HeaderCase &c, std::ostream *os) {
    *os << c.name;
}

// Starts from a Read header that is valid as it stands, so the magic is the sole ground for
// refusal.
Header WithMagic(std::uint32_t magic) {
    Header h = Make(MessageType::Read, 1, 16, 0, 0);
    h.magic = magic;
    return h;
}

Header WithVersion(std::uint16_t version) {
    Header h = Make(MessageType::Read, 1, 16, 0, 0);
    h.version = version;
    return h;
}

Header WithType(std::uint16_t type) {
    Header h = Make(MessageType::Read, 1, 0, 0, 0);
    h.type = type;
    return h;
}

constexpr std::uint32_t kMax = qarn::devlink::kMaxPayload;
const auto kPending = qarn::devlink::kStatusPending;

// The meaning of a and b depends on the type. Control has its code in a and its input size in b,
// which may not exceed the payload: 8 of 10 passes, 9 of 8 does not. Read has the wanted size in a
// and carries no payload. Write uses neither field, and Cancel has all of them zero, the id
// included. Completion has its status in a and its byte count in b, with a payload no longer than
// that count.
const HeaderCase kHeaderCases[] = {
    {"ControlWithInputAndOutput", Make(MessageType::Control, 7, 0x220012, 8, 10), true},
    {"ControlEmpty", Make(MessageType::Control, 7, 0x22001A, 0, 0), true},
    {"ControlAllInput", Make(MessageType::Control, 7, 1, 8, 8), true},
    {"ReadAtTheLimit", Make(MessageType::Read, 1, kMax, 0, 0), true},
    {"WriteOfBytes", Make(MessageType::Write, 0xFFFFFFFF, 0, 0, 127), true},
    {"Cancel", Make(MessageType::Cancel, 0, 0, 0, 0), true},
    {"CompletionWithData", Make(MessageType::Completion, 3, 0, 16384, 16384), true},
    {"CompletionWithoutData", Make(MessageType::Completion, 3, 0, 100, 0), true},
    {"CompletionFailed", Make(MessageType::Completion, 3, 995, 0, 0), true},

    {"BadMagic", WithMagic(0x514C444B), false},
    {"VersionZero", WithVersion(0), false},
    {"VersionTwo", WithVersion(2), false},
    {"TypeZero", WithType(0), false},
    {"TypeFive", WithType(5), false},
    {"TypeHostBitOnly", WithType(0x80), false},
    {"PayloadOverTheLimit", Make(MessageType::Write, 1, 0, 0, kMax + 1), false},
    {"ControlWithoutId", Make(MessageType::Control, 0, 1, 0, 0), false},
    {"ControlInputBeyondPayload", Make(MessageType::Control, 1, 1, 9, 8), false},
    {"ReadWithoutId", Make(MessageType::Read, 0, 4, 0, 0), false},
    {"ReadWithPayload", Make(MessageType::Read, 1, 4, 0, 4), false},
    {"ReadWithFieldB", Make(MessageType::Read, 1, 4, 1, 0), false},
    {"ReadOverTheLimit", Make(MessageType::Read, 1, kMax + 1, 0, 0), false},
    {"WriteWithFieldA", Make(MessageType::Write, 1, 1, 0, 4), false},
    {"WriteWithoutId", Make(MessageType::Write, 0, 0, 0, 4), false},
    {"CancelWithId", Make(MessageType::Cancel, 1, 0, 0, 0), false},
    {"CancelWithPayload", Make(MessageType::Cancel, 0, 0, 0, 1), false},
    {"CompletionWithoutId", Make(MessageType::Completion, 0, 0, 0, 0), false},
    {"CompletionPayloadBeyondCount", Make(MessageType::Completion, 1, 0, 3, 4), false},
    {"CompletionStillPending", Make(MessageType::Completion, 1, kPending, 0, 0), false},
};

class DeviceLinkHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(DeviceLinkHeader, DecodesOnlyWhatTheRulesAllow) {
    const HeaderCase &c = GetParam();
    std::uint8_t raw[qarn::devlink::kHeaderSize];
    // EncodeHeader has to write a wrong header as it is, or the refusal cases would never reach
    // the decoder.
    qarn::devlink::EncodeHeader(c.header, raw);
    // Filled with known values first, so that the comparison with the copy shows whether a refused
    // header changed anything.
    Header decoded = Make(MessageType::Cancel, 0, 0, 0, 0);
    const Header before = decoded;
    std::string why;
    // Fatal on purpose: with the wrong verdict the checks below would compare against the wrong
    // expectation.
    ASSERT_EQ(qarn::devlink::DecodeHeader(raw, decoded, &why), c.valid) << why;
    if (c.valid) {
        EXPECT_TRUE(why.empty());
        EXPECT_EQ(decoded.magic, c.header.magic);
        EXPECT_EQ(decoded.type, c.header.type);
        EXPECT_EQ(decoded.version, c.header.version);
        EXPECT_EQ(decoded.id, c.header.id);
        EXPECT_EQ(decoded.a, c.header.a);
        EXPECT_EQ(decoded.b, c.header.b);
        EXPECT_EQ(decoded.length, c.header.length);
    } else {
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(std::memcmp(&decoded, &before, sizeof decoded), 0) << "refused header leaked";
    }
}

INSTANTIATE_TEST_SUITE_P(Kernel, DeviceLinkHeader, ::testing::ValuesIn(kHeaderCases),
                         [](const auto &test) { return std::string(test.param.name); });

using qarn::devlink::CompletionPayload;

// A completion together with the request it answers: how many bytes were asked for and whether
// data must, may or must not come with it.
struct FitCase {
    const char *name;
    Header completion;
    std::uint32_t requested;
    CompletionPayload payload;
    bool fits;
};

void PrintTo(const FitCase &c, std::ostream *os) {
    *os << c.name;
}

// Two rules meet here. The count may not exceed the request, so 17 for 16 is refused while 4 for
// 16 is a short answer. The payload then has to match the count: All wants exactly that many
// bytes, None wants none, and NoneOrAll takes either but nothing between, so 1 byte for a count of
// 2 fails.
const FitCase kFitCases[] = {
    {"Exact", Make(MessageType::Completion, 1, 0, 16384, 16384), 16384, CompletionPayload::All,
     true},
    {"Short", Make(MessageType::Completion, 1, 0, 4, 4), 16, CompletionPayload::All, true},
    {"CountedWithoutData", Make(MessageType::Completion, 1, 0, 127, 0), 127,
     CompletionPayload::None, true},
    {"EmptyRequest", Make(MessageType::Completion, 1, 0, 0, 0), 0, CompletionPayload::All, true},
    {"CountTooLong", Make(MessageType::Completion, 1, 0, 17, 0), 16, CompletionPayload::None,
     false},
    {"DataTooLong", Make(MessageType::Completion, 1, 0, 16, 17), 16, CompletionPayload::All, false},
    {"NotACompletion", Make(MessageType::Read, 1, 0, 0, 0), 16, CompletionPayload::All, false},
    // A read answered with a count and no samples would pass stale memory for data.
    {"ReadCountedWithoutData", Make(MessageType::Completion, 1, 0, 16384, 0), 16384,
     CompletionPayload::All, false},
    {"ReadCarriesPartOfItsCount", Make(MessageType::Completion, 1, 0, 2, 1), 2,
     CompletionPayload::All, false},
    {"WriteWithPayload", Make(MessageType::Completion, 1, 0, 4, 4), 4, CompletionPayload::None,
     false},
    {"CommandToModuleCountedWithoutData", Make(MessageType::Completion, 1, 0, 296, 0), 296,
     CompletionPayload::NoneOrAll, true},
    {"CommandToModuleEchoed", Make(MessageType::Completion, 1, 0, 296, 296), 296,
     CompletionPayload::NoneOrAll, true},
    {"CommandCarriesPartOfItsCount", Make(MessageType::Completion, 1, 0, 2, 1), 2,
     CompletionPayload::NoneOrAll, false},
};

class DeviceLinkFit : public ::testing::TestWithParam<FitCase> {};

// DecodeHeader sees a header alone and has to accept a count of 100 without data. Whether that is
// right depends on the request, which is what CompletionFits adds.
TEST_P(DeviceLinkFit, CompletionMustFitItsRequest) {
    const FitCase &c = GetParam();
    std::string why;
    EXPECT_EQ(qarn::devlink::CompletionFits(c.completion, c.requested, c.payload, &why), c.fits);
    EXPECT_EQ(why.empty(), c.fits);
}

INSTANTIATE_TEST_SUITE_P(Kernel, DeviceLinkFit, ::testing::ValuesIn(kFitCases),
                         [](const auto &test) { return std::string(test.param.name); });

// A control code with its input, and the payload rule that ControlPayload should derive from the
// two for use in CompletionFits.
struct PayloadCase {
    const char *name;
    std::uint32_t code;
    std::vector<std::uint8_t> input;
    CompletionPayload payload;
};

void PrintTo(const PayloadCase &c, std::ostream *os) {
    *os << c.name;
}

// Of these, the one input that demands its data is a full 8-byte record beginning with 1, 0. The
// bytes 0, 1 do not count as that direction, a 6-byte record is not read as one, and a code other
// than the device request gets the lenient rule whatever its input.
const PayloadCase kPayloadCases[] = {
    {"CommandToHost",
     qarn::CTL_DEVICE_REQUEST,
     {1, 0, 0x45, 0, 0, 0, 0, 0},
     CompletionPayload::All},
    {"CommandToModule",
     qarn::CTL_DEVICE_REQUEST,
     {0, 0, 0x42, 0, 0, 0, 0, 0},
     CompletionPayload::NoneOrAll},
    {"DirectionInItsHighByte",
     qarn::CTL_DEVICE_REQUEST,
     {0, 1, 0x45, 0, 0, 0, 0, 0},
     CompletionPayload::NoneOrAll},
    {"RecordOfAnotherSize",
     qarn::CTL_DEVICE_REQUEST,
     {1, 0, 0x45, 0, 0, 0},
     CompletionPayload::NoneOrAll},
    {"PipeReset", qarn::CTL_PIPE_RESET, {}, CompletionPayload::NoneOrAll},
};

class DeviceLinkControlPayload : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(DeviceLinkControlPayload, FollowsTheDirectionOfTheDataStage) {
    const PayloadCase &c = GetParam();
    // An empty vector may return a pointer that is not null, so null is passed explicitly: the
    // function has to cope with no input of size 0.
    EXPECT_EQ(qarn::devlink::ControlPayload(c.code, c.input.empty() ? nullptr : c.input.data(),
                                            static_cast<std::uint32_t>(c.input.size())),
              c.payload);
}

INSTANTIATE_TEST_SUITE_P(Kernel, DeviceLinkControlPayload, ::testing::ValuesIn(kPayloadCases),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
