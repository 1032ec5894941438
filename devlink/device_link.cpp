/*
 * Packs and unpacks the 24-byte message headers of the link and judges whether what a peer sent is
 * consistent. Incoming bytes pass DecodeHeader, which checks the fields common to all messages and
 * then those of the message's type. For a completion, CompletionFits compares it with the request
 * it answers, under a payload rule that ControlPayload derives for control requests. The functions
 * keep no state, so the caller has to remember each pending request's size and rule.
 */
#include "devlink/device_link.h"

#include "devlink/completion_status.h"
#include "devlink/little_endian.h"
#include "devlink/module_commands.h"
#include "devlink/refusal.h"

namespace qarn::devlink {
namespace {

// The rules that depend on the type; the common fields are already checked.
bool CheckPerType(const Header &h, std::string *why) {
    // The enum can hold any 16-bit value, so an unknown type matches no case and reaches the
    // refusal at the end.
    switch (static_cast<MessageType>(h.type)) {
        case MessageType::Control:
            if (h.id == 0) return Refuse(why, "control request without an id");
            // The output size is length - b in unsigned arithmetic: with b = 8 and length = 304 it
            // is 296, but a b above length would wrap to a huge size.
            if (h.b > h.length) return Refuse(why, "control input longer than its payload");
            return true;
        case MessageType::Read:
            if (h.id == 0) return Refuse(why, "read request without an id");
            if (h.b != 0 || h.length != 0) return Refuse(why, "read request with payload");
            // The answer has to fit one completion.
            if (h.a > kMaxPayload) return Refuse(why, "read request larger than the limit");
            return true;
        case MessageType::Write:
            if (h.id == 0) return Refuse(why, "write request without an id");
            if (h.a != 0 || h.b != 0) return Refuse(why, "write request with unused fields set");
            return true;
        case MessageType::Cancel:
            if (h.id != 0 || h.a != 0 || h.b != 0 || h.length != 0)
                return Refuse(why, "cancel message with fields set");
            return true;
        case MessageType::Completion:
            if (h.id == 0) return Refuse(why, "completion without an id");
            // Stored as the request's status, this value would read as still in flight.
            if (h.a == kStatusPending) return Refuse(why, "completion with a pending status");
            // Fewer bytes than b pass here, since a command that sent its data to the module may
            // report a count without payload; CompletionFits is told which case applies.
            if (h.length > h.b) return Refuse(why, "completion carries more than it transferred");
            return true;
    }
    return Refuse(why, "unknown message type");
}

}  // namespace

void EncodeHeader(const Header &header, std::uint8_t out[kHeaderSize]) {
    PutLeU32(out + 0, header.magic);
    PutLeU16(out + 4, header.type);
    PutLeU16(out + 6, header.version);
    PutLeU32(out + 8, header.id);
    PutLeU32(out + 12, header.a);
    PutLeU32(out + 16, header.b);
    PutLeU32(out + 20, header.length);
}

bool DecodeHeader(const std::uint8_t in[kHeaderSize], Header &header, std::string *why) {
    Header h;
    h.magic = GetLeU32(in + 0);
    h.type = GetLeU16(in + 4);
    h.version = GetLeU16(in + 6);
    h.id = GetLeU32(in + 8);
    h.a = GetLeU32(in + 12);
    h.b = GetLeU32(in + 16);
    h.length = GetLeU32(in + 20);
    if (h.magic != kMagic) return Refuse(why, "bad magic");
    if (h.version != kVersion) return Refuse(why, "unsupported version");
    if (h.length > kMaxPayload) return Refuse(why, "payload larger than the limit");
    if (!CheckPerType(h, why)) return false;
    // Copied only now, so the caller's header keeps its old contents when a check fails.
    header = h;
    return true;
}

CompletionPayload ControlPayload(std::uint32_t code, const void *input, std::uint32_t inputSize) {
    // Input that is not exactly one 8-byte request record has no direction to read and gets the
    // looser rule.
    if (code != CTL_DEVICE_REQUEST || input == nullptr || inputSize != sizeof(DeviceRequest))
        return CompletionPayload::NoneOrAll;
    // Direction is the record's first word.
    const std::uint16_t direction = GetLeU16(static_cast<const unsigned char *>(input));
    return direction == kToHost ? CompletionPayload::All : CompletionPayload::NoneOrAll;
}

bool CompletionFits(const Header &completion, std::uint32_t requestedBytes,
                    CompletionPayload payload, std::string *why) {
    if (completion.type != static_cast<std::uint16_t>(MessageType::Completion))
        return Refuse(why, "not a completion");
    if (completion.b > requestedBytes) return Refuse(why, "completion longer than the request");
    if (completion.length > requestedBytes)
        return Refuse(why, "completion payload longer than the request");
    // For 32 bytes requested and b = 20, All accepts only length 20, NoneOrAll accepts 0 or 20,
    // and None only 0. The status in a is not looked at, so failed requests are held to the same
    // rules.
    switch (payload) {
        case CompletionPayload::None:
            if (completion.length != 0) return Refuse(why, "write completion with payload");
            break;
        case CompletionPayload::All:
            if (completion.length != completion.b)
                return Refuse(why, "completion reports bytes it does not carry");
            break;
        case CompletionPayload::NoneOrAll:
            if (completion.length != 0 && completion.length != completion.b)
                return Refuse(why, "completion carries part of what it reports");
            break;
    }
    return true;
}

}  // namespace qarn::devlink
