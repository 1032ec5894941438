// Which requests a fault hits: its target, after=N, times=K, and the order given.
#include <gtest/gtest.h>

#include "devlink/module_commands.h"
#include "emulator/faults.h"

namespace qarn::emu {
namespace {

// A text that does not parse fails the test but does not stop it: the rule is returned as far as
// it was filled. The text is added to the message so that the culprit can be found.
FaultRule Rule(const char *text) {
    FaultRule rule;
    EXPECT_TRUE(ParseFault(text, rule, nullptr)) << text;
    return rule;
}

// Which of `requests` the faults hit, as the kinds' names ("-" for none).
std::vector<std::string> Hits(std::vector<const char *> rules,
                              const std::vector<RequestInfo> &requests) {
    std::vector<FaultRule> parsed;
    for (const char *s : rules) parsed.push_back(Rule(s));
    // One Faults object sees the whole list, so the counts behind after= and times= carry over
    // from one request to the next.
    Faults faults(parsed);
    std::vector<std::string> out;
    for (const RequestInfo &r : requests) {
        auto hit = faults.OnRequest(r);
        out.push_back(hit ? FaultKindName(hit->kind) : "-");
    }
    return out;
}

const RequestInfo kRead{RequestKind::Read, std::nullopt};
const RequestInfo kWrite{RequestKind::Write, std::nullopt};
const RequestInfo kReset{RequestKind::PipeReset, std::nullopt};
// A control request that carries no command code. `ctl` matches it, but a rule for a named command
// such as `name` does not.
const RequestInfo kBadControl{RequestKind::Control, std::nullopt};
const RequestInfo kGetName{RequestKind::Control, qarn::kCmdGetName};
const RequestInfo kGetArray{RequestKind::Control, qarn::kCmdGetArray};

using V = std::vector<std::string>;

TEST(FaultMatchTest, TargetsPickTheirRequests) {
    EXPECT_EQ(Hits({"refuse:read"}, {kRead, kWrite, kGetName, kRead}),
              (V{"refuse", "-", "-", "refuse"}));
    EXPECT_EQ(Hits({"stall:write"}, {kRead, kWrite, kReset}), (V{"-", "stall", "-"}));
    // `ctl` covers the pipe reset and the control request without a command, as well as ordinary
    // commands; reads stay outside it.
    EXPECT_EQ(Hits({"short:ctl"}, {kGetName, kReset, kBadControl, kRead}),
              (V{"short", "short", "short", "-"}));
    EXPECT_EQ(Hits({"refuse:pipe-reset"}, {kGetName, kReset}), (V{"-", "refuse"}));
    EXPECT_EQ(Hits({"refuse:name"}, {kGetArray, kGetName, kBadControl}), (V{"-", "refuse", "-"}));
    EXPECT_EQ(Hits({"refuse:mem"}, {kGetArray, kGetName}), (V{"refuse", "-"}));
}

TEST(FaultMatchTest, AfterLetsThatManyPassAndTimesClearsTheFault) {
    // Only requests that match the target are counted. The write in second place does not use up
    // after=2, so the first two reads pass and the third is the first one refused.
    EXPECT_EQ(Hits({"refuse:read,after=2"}, {kRead, kWrite, kRead, kRead, kRead}),
              (V{"-", "-", "-", "refuse", "refuse"}));
    EXPECT_EQ(Hits({"refuse:read,times=2"}, {kRead, kRead, kRead}), (V{"refuse", "refuse", "-"}));
    // after=1 lets the first read pass, times=1 spends the rule on the second, and the third
    // passes again.
    EXPECT_EQ(Hits({"late:read:5,after=1,times=1"}, {kRead, kRead, kRead}), (V{"-", "late", "-"}));
}

TEST(FaultMatchTest, TheFirstDueFaultHitsAndTheOthersStillCount) {
    // The stall counts the first read although the refusal took it.
    EXPECT_EQ(Hits({"refuse:read,times=1", "stall:read,after=1"}, {kRead, kRead, kRead}),
              (V{"refuse", "stall", "stall"}));
    // The first name request is let through by the refusal's after=1, so the later rule shortens
    // it. On the second both are due and the earlier rule wins. The array request is no target of
    // the refusal, which leaves it to `ctl`.
    EXPECT_EQ(Hits({"refuse:name,after=1", "short:ctl"}, {kGetName, kGetName, kGetArray}),
              (V{"short", "refuse", "short"}));
}

TEST(FaultMatchTest, DropWaitsForTheReadsCompletedAndHitsOnceByDefault) {
    // DropDue is given the number of reads completed so far. A true answer also uses up one of the
    // rule's hits, so asking again with the same number can give another result.
    Faults once({Rule("drop,after=2")});
    EXPECT_FALSE(once.DropDue(0));
    EXPECT_FALSE(once.DropDue(1));
    EXPECT_TRUE(once.DropDue(2));
    EXPECT_FALSE(once.DropDue(2));  // another connection later: the fault is spent

    // Without after= the drop is due with no read completed at all, and times=2 replaces the
    // default of a single hit.
    Faults twice({Rule("drop,times=2")});
    EXPECT_TRUE(twice.DropDue(0));
    EXPECT_TRUE(twice.DropDue(0));
    EXPECT_FALSE(twice.DropDue(0));

    // Rules of other kinds never make a drop due, however many reads have completed.
    Faults none({Rule("refuse:read"), Rule("name:X")});
    EXPECT_FALSE(none.DropDue(5));
}

}  // namespace
}  // namespace qarn::emu
