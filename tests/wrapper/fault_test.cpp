// Every kind of module fault ends the call with a failure, in bounded time.
#include <cstring>

#include "tests/wrapper/wrapper_fixture.h"

namespace wrappertest {
namespace {

// One wrapper command, made the way the program makes it.
using Call = int (*)(QarnModuleInterface *);

int GetName(QarnModuleInterface *m) {
    char name[32];
    return WQarnGetModuleName(m, name);
}
int GetPars(QarnModuleInterface *m) {
    ADC_PARS_QARN pars{};
    return WQarnGET_CUR_ADC_PARS(m, &pars);
}
// Sends back the block just read, because a zeroed one has no channels and would be refused
// without any fault. A failed read gives 0 as well, so a fault meant for the fill must leave the
// read alone.
int FillPars(QarnModuleInterface *m) {
    ADC_PARS_QARN pars{};
    if (!WQarnGET_CUR_ADC_PARS(m, &pars)) return 0;
    return WQarnFILL_ADC_PARS(m, &pars);
}
int Start(QarnModuleInterface *m) { return WQarnSTART_ADC(m); }
int Stop(QarnModuleInterface *m) { return WQarnSTOP_ADC(m); }
int Sample(QarnModuleInterface *m) {
    std::int16_t code = 0;
    return WQarnADC_SAMPLE(m, &code, 1);
}
int Dac(QarnModuleInterface *m) {
    std::int16_t code = 10;
    return WQarnDAC_SAMPLE(m, &code, 0);
}
int TtlIn(QarnModuleInterface *m) {
    WORD lines = 0;
    return WQarnTTL_IN(m, &lines);
}
int TtlOut(QarnModuleInterface *m) { return WQarnTTL_OUT(m, 3); }

// The fault is written as the emulator's option takes it, without the repeat count, and must name
// a request that the paired call makes.
struct CommandFault {
    const char *fault;
    Call call;
};

void PrintTo(const CommandFault &c, std::ostream *os) { *os << c.fault; }

class CommandFaultTest : public ModuleTest, public ::testing::WithParamInterface<CommandFault> {};

TEST_P(CommandFaultTest, FailsOnceThenWorksAgain) {
    // The fault hits one request; the next one must get its own answer, not a late one.
    Start({"--fault", std::string(GetParam().fault) + ",times=1"});
    // Under "late:name:1500" this call gives up after one second, while its answer is due half a
    // second later. That stale answer is what the following calls must not pick up.
    EXPECT_EQ(GetParam().call(module), 0);
    EXPECT_NE(GetParam().call(module), 0);
    char name[32];
    // The name is asked for whichever command was hit, which shows that a different command also
    // gets its own answer afterwards.
    ASSERT_NE(WQarnGetModuleName(module, name), 0);
    EXPECT_STREQ(name, "Qarn");
}

// Every command under some fault, every fault kind on some command. A stalled or late
// answer costs the one-second command time-out.
INSTANTIATE_TEST_SUITE_P(
    Faults, CommandFaultTest,
    ::testing::Values(CommandFault{"refuse:name", GetName}, CommandFault{"stall:name", GetName},
                      CommandFault{"short:name", GetName}, CommandFault{"late:name:1500", GetName},
                      CommandFault{"short:get-pars", GetPars},
                      CommandFault{"refuse:fill-pars", FillPars},
                      CommandFault{"stall:start", Start}, CommandFault{"refuse:stop", Stop},
                      CommandFault{"late:sample:1300", Sample}, CommandFault{"short:sample", Sample},
                      CommandFault{"refuse:dac", Dac}, CommandFault{"short:ttl-in", TtlIn},
                      CommandFault{"stall:ttl-out", TtlOut}, CommandFault{"refuse:ctl", GetPars}));

// The counterpart to the late faults above: 300 ms is inside the one-second limit, so the delay
// must not turn into a failure.
TEST(CommandFaultLateTest, AnswerWithinTheTimeOutIsTaken) {
    testsupport::EmulatorProcess emulator({"--fault", "late:name:300"});
    ASSERT_TRUE(emulator.ready());
    QarnModuleInterface *module = WQarnCreateInstance();
    ASSERT_NE(WQarnOpenOrvDevice(module, 0), 0);
    char name[32] = {};
    EXPECT_NE(WQarnGetModuleName(module, name), 0);
    EXPECT_STREQ(name, "Qarn");
    WQarnReleaseOrvDevice(module);
}

// The failure text is the beginning of the expected message, not necessarily all of it.
struct ReadFault {
    const char *fault;
    const char *failure;  // what the stream helper reports
};

void PrintTo(const ReadFault &c, std::ostream *os) { *os << c.fault; }

class ReadFaultTest : public ModuleTest, public ::testing::WithParamInterface<ReadFault> {};

TEST_P(ReadFaultTest, StreamFailsAndTheNextOneWorks) {
    // The first two reads pass, the third is hit, and the fault is then used up, which leaves the
    // second stream undisturbed.
    Start({"--unpaced", "--signal", "0:counter", "--fault", std::string(GetParam().fault) + ",after=2,times=1"});
    ASSERT_TRUE(Configure(module, {0}, 400, 0));
    const StreamOutcome bad = Stream(module, 6, 500);
    EXPECT_FALSE(bad.ok);
    // Cuts the report to the length of the expected text, so any detail that follows it does not
    // matter.
    EXPECT_EQ(bad.failure.substr(0, std::strlen(GetParam().failure)), GetParam().failure);
    // Exactly two blocks: the failed third read must add nothing, even when it was cut short and
    // brought some samples.
    EXPECT_EQ(bad.samples.size(), 2 * kBlock);  // the blocks before the fault arrived

    // There is no new Configure or open in between, so the failed stream must leave both the
    // connection and the block in force usable.
    const StreamOutcome good = Stream(module, 6, 500);
    ASSERT_TRUE(good.ok) << good.failure;
    EXPECT_EQ(CheckFrames(good.samples, {kCounter}), "");
}

// A read answered after 1.5 seconds must look the same to the caller as one that is never
// answered.
INSTANTIATE_TEST_SUITE_P(Faults, ReadFaultTest,
                         ::testing::Values(ReadFault{"refuse:read", "completion error"},
                                           ReadFault{"short:read", "short completion"},
                                           ReadFault{"stall:read", "time-out"},
                                           ReadFault{"late:read:1500", "time-out"}));

}  // namespace
}  // namespace wrappertest
