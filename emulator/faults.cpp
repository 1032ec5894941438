/*
 * Turns fault texts into rules and decides, request by request, which rule acts. ParseFault fills
 * a local rule and hands it over only once the whole text has passed, so a refused text leaves the
 * caller's rule alone. Faults keeps the rules in the order given, each with its own counters. Drop
 * rules answer only to DropDue and the rest only to OnRequest, while name rules are parsed here
 * but not kept in Faults.
 */
#include "emulator/faults.h"

#include <array>
#include <utility>

#include "devlink/module_commands.h"
#include "emulator/text.h"

namespace qarn::emu {
namespace {

struct CommandName {
    const char *name;
    std::uint16_t code;
};

constexpr std::array<CommandName, 15> kCommandNames = {{
    {"name", qarn::kCmdGetName},
    {"get-pars", qarn::kCmdGetAdcPars},
    {"fill-pars", qarn::kCmdFillAdcPars},
    {"start", qarn::kCmdStartAdc},
    {"stop", qarn::kCmdStopAdc},
    {"sample", qarn::kCmdAdcSample},
    {"dac", qarn::kCmdDacSample},
    {"ttl-in", qarn::kCmdTtlIn},
    {"ttl-out", qarn::kCmdTtlOut},
    {"mem", qarn::kCmdGetArray},
    {"startstop", qarn::kCmdStartStop},
    {"softparm", qarn::kCmdSoftParm},
    {"adchan", qarn::kCmdAdchan},
    {"ttl", qarn::kCmdTtl},
    {"setdac", qarn::kCmdDac},
}};

// Bounds handed to ParseUnsigned. The longest delay, 600000 ms or ten minutes, fits the 32 bits of
// lateMs.
constexpr std::uint64_t kMaxCount = 1'000'000'000'000ull;
constexpr std::uint64_t kMaxLateMs = 600'000;

bool Refuse(std::string *why, const std::string &text, const std::string &reason) {
    if (why != nullptr) *why = "bad fault \"" + text + "\": " + reason;
    return false;
}

// The transfer names are tried before the command names, so a command given one of those four
// names could not be reached. The rule is written only on a match.
bool ParseTarget(std::string_view text, FaultRule &rule) {
    static constexpr std::pair<const char *, FaultTarget> kTransfers[] = {
        {"read", FaultTarget::Read},
        {"write", FaultTarget::Write},
        {"ctl", FaultTarget::Ctl},
        {"pipe-reset", FaultTarget::PipeReset},
    };
    for (const auto &[name, target] : kTransfers) {
        if (text == name) {
            rule.target = target;
            return true;
        }
    }
    for (const CommandName &c : kCommandNames) {
        if (text == c.name) {
            rule.target = FaultTarget::Command;
            rule.command = c.code;
            return true;
        }
    }
    return false;
}

bool ParseKind(std::string_view text, FaultKind &kind) {
    for (FaultKind k : {FaultKind::Refuse, FaultKind::Stall, FaultKind::Short, FaultKind::Late,
                        FaultKind::Drop}) {
        if (text == FaultKindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

bool Matches(const FaultRule &rule, const RequestInfo &request) {
    switch (rule.target) {
        case FaultTarget::Read:
            return request.kind == RequestKind::Read;
        case FaultTarget::Write:
            return request.kind == RequestKind::Write;
        case FaultTarget::Ctl:
            // A pipe reset counts as a control request too, so a ctl rule sees it as well as a
            // pipe-reset rule.
            return request.kind == RequestKind::Control || request.kind == RequestKind::PipeReset;
        case FaultTarget::PipeReset:
            return request.kind == RequestKind::PipeReset;
        case FaultTarget::Command:
            // An empty command compares unequal to every code, so a malformed device request
            // matches no command rule.
            return request.kind == RequestKind::Control && request.command == rule.command;
    }
    return false;
}

}  // namespace

const char *FaultKindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::Refuse:
            return "refuse";
        case FaultKind::Stall:
            return "stall";
        case FaultKind::Short:
            return "short";
        case FaultKind::Late:
            return "late";
        case FaultKind::Drop:
            return "drop";
        case FaultKind::Name:
            return "name";
    }
    return "?";
}

bool ParseFault(std::string_view text, FaultRule &rule, std::string *why) {
    const std::string quoted(text);
    FaultRule parsed;
    // Handled before the text is split, so commas and colons stay in the name: "name:a,b:c" gives
    // "a,b:c".
    if (text.substr(0, 5) == "name:") {
        parsed.kind = FaultKind::Name;
        parsed.name = std::string(text.substr(5));
        if (parsed.name.empty() || parsed.name.size() > 31)
            return Refuse(why, quoted, "the name must be 1 to 31 bytes");
        rule = std::move(parsed);
        return true;
    }
    auto pieces = Split(text, ',');
    auto head = Split(pieces[0], ':');
    if (!ParseKind(head[0], parsed.kind))
        return Refuse(why, quoted, "kind must be refuse, stall, short, late, drop or name");
    if (parsed.kind == FaultKind::Drop) {
        if (head.size() != 1) return Refuse(why, quoted, "drop takes no target");
        // A drop hits once unless times= below says otherwise; the other kinds have no limit by
        // default.
        parsed.times = 1;
    } else {
        if (head.size() < 2 || !ParseTarget(head[1], parsed))
            return Refuse(why, quoted,
                          "target must be read, write, ctl, pipe-reset or a command name");
        const bool late = parsed.kind == FaultKind::Late;
        // Only late has a third field: "late:read:50" and "stall:read" pass, "late:read" and
        // "stall:read:50" are refused.
        if (late != (head.size() == 3) || head.size() > 3)
            return Refuse(why, quoted, late ? "late needs :MS" : "only late takes :MS");
        std::uint64_t ms = 0;
        if (late && !ParseUnsigned(head[2], kMaxLateMs, ms))
            return Refuse(why, quoted, "MS must be 0..600000");
        parsed.lateMs = static_cast<std::uint32_t>(ms);
    }
    bool sawAfter = false, sawTimes = false;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        std::string_view p = pieces[i];
        std::uint64_t v = 0;
        // A repeated option fails its flag and falls through to the refusal, so "after=1,after=2"
        // is an error and not a silent override. after=0 is accepted, times=0 is not.
        if (p.substr(0, 6) == "after=" && !sawAfter && ParseUnsigned(p.substr(6), kMaxCount, v)) {
            parsed.after = v;
            sawAfter = true;
        } else if (p.substr(0, 6) == "times=" && !sawTimes &&
                   ParseUnsigned(p.substr(6), kMaxCount, v) && v > 0) {
            parsed.times = v;
            sawTimes = true;
        } else {
            return Refuse(why, quoted, "options are after=N and times=K (K above 0), once each");
        }
    }
    rule = std::move(parsed);
    return true;
}

Faults::Faults(const std::vector<FaultRule> &rules) {
    for (const FaultRule &s : rules)
        if (s.kind != FaultKind::Name) faults_.push_back({s});
}

std::optional<FaultHit> Faults::OnRequest(const RequestInfo &request) {
    std::optional<FaultHit> hit;
    for (State &f : faults_) {
        if (f.rule.kind == FaultKind::Drop || !Matches(f.rule, request)) continue;
        // Counted before the test for an earlier hit, so that a later rule keeps its place in the
        // request sequence. With "refuse:read,times=1" and "stall:read,after=1", the first read is
        // refused and counted by both rules; the second finds the first rule spent and is stalled.
        ++f.seen;
        // A rule that loses to an earlier one keeps its hits for another request. With after=2,
        // requests 1 and 2 pass and the third is the first that can hit.
        if (hit || f.seen <= f.rule.after) continue;
        if (f.rule.times && f.hits >= *f.rule.times) continue;
        ++f.hits;
        hit = FaultHit{f.rule.kind, f.rule.lateMs};
    }
    return hit;
}

bool Faults::DropDue(std::uint64_t readsCompleted) {
    for (State &f : faults_) {
        // The threshold is compared with the caller's count of completed reads, not with seen.
        // With after=3 the answer is no at 0, 1 and 2 and yes at 3 or more, until the hits are
        // spent.
        if (f.rule.kind != FaultKind::Drop || readsCompleted < f.rule.after) continue;
        if (f.rule.times && f.hits >= *f.rule.times) continue;
        // The hits belong to the rule and not to a connection, so a plain "drop" is used up by the
        // first caller to reach it. Returning here spends one hit of one rule per call.
        ++f.hits;
        return true;
    }
    return false;
}

}  // namespace qarn::emu
