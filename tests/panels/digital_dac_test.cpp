// The digital-line and DAC buttons through the wrapper on an emulated module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "devlink/module_commands.h"
#include "module/qarn.h"
#include "panels/digital_dac.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"
#include "state/failure_text.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "tests/support/emulator_process.h"

namespace {

// Control numbers of the three buttons; the tests press them by number through Click.
constexpr int kGetTtlButton = 115;
constexpr int kPutTtlButton = 116;
constexpr int kDacButton = 117;
constexpr int kColorUntouched = 0x808080;

const char kReadDone[] = "Цифровые линии считаны успешно";
const char kWriteDone[] = "Цифровые линии установлены успешно";
const char kDacDone[] = "ЦАП установлен успешно";

// The requests with the given command code, from the "in=" hex of the trace's CTL lines.
std::vector<qarn::DeviceRequest> Sent(const std::vector<std::string> &trace, std::uint16_t code) {
    std::vector<qarn::DeviceRequest> found;
    for (const std::string &line : trace) {
        const std::size_t at = line.find(" in=");
        // rfind with position 0 looks only at the start of the line, which makes it a prefix
        // check. The npos test must come before substr, since at + 4 would otherwise wrap round to
        // 3.
        if (line.rfind("CTL ", 0) != 0 || at == std::string::npos) continue;
        const std::string hex = line.substr(at + 4, 16);
        // A request is eight bytes, so sixteen hex digits. A field cut short by the line's end or
        // by a space is skipped, which keeps text of the next field away from stoul.
        if (hex.size() != 16 || hex.find(' ') != std::string::npos) continue;
        // Each word takes four digits, low byte first: for i = 1 the digits at 4 to 7, say "8100",
        // give lo = 0x81 and hi = 0x00, hence 0x0081.
        auto word = [&](int i) {
            const unsigned lo = std::stoul(hex.substr(4 * i, 2), nullptr, 16);
            const unsigned hi = std::stoul(hex.substr(4 * i + 2, 2), nullptr, 16);
            return static_cast<std::uint16_t>(lo | (hi << 8));
        };
        const qarn::DeviceRequest r{word(0), word(1), word(2), word(3)};
        if (r.Request == code) found.push_back(r);
    }
    return found;
}

class DigitalDacTest : public ::testing::Test {
  protected:
    // The static flag is shared by all fixtures derived from this one, so the guarded part runs
    // once per process, while each test gets a freshly loaded panel. The platform must be chosen
    // before a panel is loaded; setenv with 0 keeps one already set in the environment.
    void SetUp() override {
        static bool prepared = false;
        if (!prepared) {
            prepared = true;
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            qarn::ui::testing::EnableTesting(true);
            RegisterCallback("GET_TTL_F", GET_TTL_F);
            RegisterCallback("PUT_TTL_F", PUT_TTL_F);
            RegisterCallback("DAC_F", DAC_F);
        }
        ManualPanelHandle = LoadPanel(0, DIGITAL_DAC_PANEL_FILE, MAIN_PANEL);
        ASSERT_GT(ManualPanelHandle, 0);
    }

    // googletest calls this before the fixture is destroyed, so the connection is closed while
    // emulator_ still holds its process.
    void TearDown() override {
        CloseQarn();
        DiscardPanel(ManualPanelHandle);
    }

    // The emulator has to be ready before InitQarn looks for it. The args reach the emulator,
    // which is how a test sets input lines or faults.
    void OpenModule(std::vector<std::string> args = {}) {
        emulator_ = std::make_unique<testsupport::EmulatorProcess>(std::move(args));
        ASSERT_TRUE(emulator_->ready());
        ASSERT_EQ(InitQarn(), 0);
    }

    int Click(int control) { return qarn::ui::testing::Click(ManualPanelHandle, control); }

    std::vector<int> InputLights() {
        std::vector<int> values;
        for (int control : TtlInEvent) {
            // Starting from -1 keeps a failed read from passing as a dark light.
            int v = -1;
            GetCtrlVal(ManualPanelHandle, control, &v);
            values.push_back(v);
        }
        return values;
    }

    // Bit i drives entry i of TtlOutEvent: 0x81 turns on switches 0 and 7 and turns the other six
    // off, so no earlier state remains.
    void SetOutputSwitches(unsigned lines) {
        for (int i = 0; i < 8; ++i)
            SetCtrlVal(ManualPanelHandle, TtlOutEvent[i], (lines >> i) & 1u ? 1 : 0);
    }

    std::string Message() {
        char text[256] = "";
        GetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, text, sizeof text);
        return text;
    }

    std::string Status() {
        char text[512] = "";
        GetCtrlVal(ManualPanelHandle, MAIN_STATUS_TEXT, text, sizeof text);
        return text;
    }

    int Color(int control) {
        int color = -1;
        GetCtrlAttribute(ManualPanelHandle, control, ATTR_INDICATOR_COLOR, &color);
        return color;
    }

    // Needs OpenModule first, since it dereferences emulator_. The trace is fetched on each call,
    // so call it after the click under test.
    std::vector<qarn::DeviceRequest> SentNow(std::uint16_t code) {
        return Sent(emulator_->trace(), code);
    }

    std::unique_ptr<testsupport::EmulatorProcess> emulator_;
};

// The lines go to the emulator as text; lights holds the value expected of each input light,
// lowest line first, which is the weight of its bit and not a plain 1.
struct InputCase {
    const char *name;
    const char *lines;
    std::vector<int> lights;
};

// googletest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const InputCase &c, std::ostream *os) {
    *os << c.name;
}

// 0xA5 is 1010 0101 in binary, so bits 0, 2, 5 and 7 are set and their lights hold 1, 4, 32 and
// 128.
const InputCase kInputs[] = {
    {"A5", "0xA5", {1, 0, 4, 0, 0, 32, 0, 128}},
    {"None", "0", {0, 0, 0, 0, 0, 0, 0, 0}},
    {"All", "255", {1, 2, 4, 8, 16, 32, 64, 128}},
    {"Line7Only", "0x80", {0, 0, 0, 0, 0, 0, 0, 128}},
};

class InputLinesTest : public DigitalDacTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputLinesTest, EachLightGetsItsBitsWeight) {
    OpenModule({"--ttl-in", GetParam().lines});
    EXPECT_EQ(Click(kGetTtlButton), 0);
    EXPECT_EQ(InputLights(), GetParam().lights);
    EXPECT_EQ(Message(), kReadDone);
    EXPECT_EQ(Color(MAIN_STATUS_LED), kColorGreen);
    EXPECT_EQ(Color(MAIN_ERROR_LED), kColorUntouched);
}

INSTANTIATE_TEST_SUITE_P(Ttl, InputLinesTest, ::testing::ValuesIn(kInputs),
                         [](const auto &c) { return std::string(c.param.name); });

TEST_F(DigitalDacTest, AFailedReadKeepsTheEarlierLinesAndMessage) {
    // after=1 lets the first read through and refuses the second, so the lights expected below can
    // only come from the first.
    OpenModule({"--ttl-in", "0xA5", "--fault", "refuse:ttl-in,after=1"});
    ASSERT_EQ(Click(kGetTtlButton), 0);
    EXPECT_EQ(Click(kGetTtlButton), 0);
    EXPECT_EQ(InputLights(), (std::vector<int>{1, 0, 4, 0, 0, 32, 0, 128}));
    EXPECT_EQ(Message(), kReadDone);
    EXPECT_EQ(Color(MAIN_STATUS_LED), kColorRed);
    EXPECT_EQ(Color(MAIN_ERROR_LED), kColorRed);
}

struct OutputCase {
    const char *name;
    unsigned switches;
};

void PrintTo(const OutputCase &c, std::ostream *os) {
    *os << c.name;
}

const OutputCase kOutputs[] = {
    {"Lines0And7", 0x81},
    {"AllOff", 0x00},
    {"AllOn", 0xFF},
    {"Line5", 0x20},
};

class OutputLinesTest : public DigitalDacTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputLinesTest, SwitchesMakeTheLineWord) {
    OpenModule();
    SetOutputSwitches(GetParam().switches);
    EXPECT_EQ(Click(kPutTtlButton), 0);
    const auto sent = SentNow(qarn::kCmdTtlOut);
    // One click sends all eight lines in a single request, even when every switch is off.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Value, GetParam().switches);
    EXPECT_EQ(Message(), kWriteDone);
    EXPECT_EQ(Color(MAIN_STATUS_LED), kColorGreen);
}

INSTANTIATE_TEST_SUITE_P(Ttl, OutputLinesTest, ::testing::ValuesIn(kOutputs),
                         [](const auto &c) { return std::string(c.param.name); });

TEST_F(DigitalDacTest, OutputsLoopedBackReadAsInputs) {
    OpenModule({"--loopback-ttl"});
    SetOutputSwitches(0x81);
    ASSERT_EQ(Click(kPutTtlButton), 0);
    ASSERT_EQ(Click(kGetTtlButton), 0);
    EXPECT_EQ(InputLights(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 128}));
}

TEST_F(DigitalDacTest, ARefusedWriteShowsOnlyTheTwoLights) {
    OpenModule({"--fault", "refuse:ttl-out"});
    // A known text tells an untouched message from one that was cleared or rewritten.
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "старое");
    EXPECT_EQ(Click(kPutTtlButton), 0);
    EXPECT_EQ(Message(), "старое");
    EXPECT_EQ(Color(MAIN_STATUS_LED), kColorRed);
    EXPECT_EQ(Color(MAIN_ERROR_LED), kColorRed);
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());
}

struct DacCase {
    const char *name;
    double value;
    std::int16_t code;
};

void PrintTo(const DacCase &c, std::ostream *os) {
    *os << c.name;
}

// The value truncated toward zero is the code.
const DacCase kDacCodes[] = {
    {"TruncatesDown", 1234.9, 1234},    {"TruncatesTowardZero", -1.5, -1},
    {"MostNegative", -32768.0, -32768}, {"MostNegativeTruncated", -32768.9, -32768},
    {"MostPositive", 32767.0, 32767},   {"MostPositiveTruncated", 32767.99, 32767},
};

class DacCodeTest : public DigitalDacTest, public ::testing::WithParamInterface<DacCase> {};

TEST_P(DacCodeTest, SendsTheTruncatedValue) {
    OpenModule();
    SetCtrlVal(ManualPanelHandle, MAIN_DAC_VALUE, GetParam().value);
    EXPECT_EQ(Click(kDacButton), 0);
    const auto sent = SentNow(qarn::kCmdDacSample);
    ASSERT_EQ(sent.size(), 1u);
    // The trace yields an unsigned word, so negative codes appear in two's complement: -1.5
    // truncates to -1, is sent as 0xFFFF, and the cast turns it back into -1.
    EXPECT_EQ(static_cast<std::int16_t>(sent[0].Value), GetParam().code);
    EXPECT_EQ(sent[0].Index, 0);
    EXPECT_EQ(Message(), kDacDone);
    EXPECT_EQ(Color(MAIN_STATUS_LED), kColorGreen);
}

INSTANTIATE_TEST_SUITE_P(Dac, DacCodeTest, ::testing::ValuesIn(kDacCodes),
                         [](const auto &c) { return std::string(c.param.name); });

// NaN has its own text because it compares false with both limits and so is neither above nor
// below the range.
const char kNotANumber[] = "Код ЦАП должен быть числом";
const char kOutOfRange[] = "Код ЦАП вне диапазона −32768…32767";

// The range has to be checked before the conversion to 16 bits, where 40000 would turn into -25536
// and 65535 into -1. The limit applies to the truncated value: -32768.9 is accepted in the table
// above, while -32769.0 is refused here.
struct RefusedDacCase {
    const char *name;
    double value;
    const char *status;
};

void PrintTo(const RefusedDacCase &c, std::ostream *os) {
    *os << c.name;
}

// A value beyond the signed 16-bit codes would wrap to a code of the opposite sign.
const RefusedDacCase kDacRefused[] = {
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), kNotANumber},
    {"PlusInfinity", std::numeric_limits<double>::infinity(), kOutOfRange},
    {"MinusInfinity", -std::numeric_limits<double>::infinity(), kOutOfRange},
    {"JustAboveTheCodes", 32768.0, kOutOfRange},
    {"JustBelowTheCodes", -32769.0, kOutOfRange},
    {"WouldWrapNegative", 40000.0, kOutOfRange},
    {"WouldWrapPositive", -40000.0, kOutOfRange},
    {"AllOnesLowBits", 65535.0, kOutOfRange},
    {"TwoTo63", 9223372036854775808.0, kOutOfRange},
    {"Huge", 1e19, kOutOfRange},
    {"HugeNegative", -1e19, kOutOfRange},
};

class DacRefusedTest : public DigitalDacTest,
                       public ::testing::WithParamInterface<RefusedDacCase> {};

TEST_P(DacRefusedTest, IsAFailureAndNothingIsSent) {
    OpenModule();
    SetCtrlVal(ManualPanelHandle, MAIN_MESSAGE, "старое");
    SetCtrlVal(ManualPanelHandle, MAIN_DAC_VALUE, GetParam().value);
    EXPECT_EQ(Click(kDacButton), 0);
    EXPECT_EQ(Color(MAIN_STATUS_LED), kColorRed);
    EXPECT_EQ(Color(MAIN_ERROR_LED), kColorRed);
    EXPECT_EQ(Message(), "старое");
    EXPECT_EQ(Status(), GetParam().status);
    // A request after it: the module would have seen a DAC request first.
    ASSERT_EQ(Click(kGetTtlButton), 0);
    EXPECT_TRUE(SentNow(qarn::kCmdDacSample).empty());
}

INSTANTIATE_TEST_SUITE_P(Dac, DacRefusedTest, ::testing::ValuesIn(kDacRefused),
                         [](const auto &c) { return std::string(c.param.name); });

TEST_F(DigitalDacTest, TheErrorLightStaysRedAfterALaterSuccess) {
    // times=1 refuses only the first DAC request; the second click sends the same value and
    // succeeds.
    OpenModule({"--fault", "refuse:dac,times=1"});
    SetCtrlVal(ManualPanelHandle, MAIN_DAC_VALUE, 100.0);
    ASSERT_EQ(Click(kDacButton), 0);
    EXPECT_EQ(Color(MAIN_STATUS_LED), kColorRed);
    EXPECT_NE(Status(), "");
    ASSERT_EQ(Click(kDacButton), 0);
    EXPECT_EQ(Color(MAIN_STATUS_LED), kColorGreen);
    EXPECT_EQ(Color(MAIN_ERROR_LED), kColorRed);
    EXPECT_EQ(Message(), kDacDone);
    EXPECT_EQ(Status(), "") << "the reason of the earlier failure is not left standing";
}

TEST_F(DigitalDacTest, WithoutAModuleEveryActionFails) {
    ASSERT_EQ(pModule, nullptr);
    for (int button : {kGetTtlButton, kPutTtlButton, kDacButton}) {
        // Painting the status light green in each round makes a red reading the work of the button
        // just pressed. The error light is not reset, so it is read once after the loop.
        SetCtrlAttribute(ManualPanelHandle, MAIN_STATUS_LED, ATTR_INDICATOR_COLOR, kColorGreen);
        EXPECT_EQ(Click(button), 0);
        EXPECT_EQ(Color(MAIN_STATUS_LED), kColorRed) << button;
        EXPECT_EQ(Status(), kNoModuleText) << button;
    }
    EXPECT_EQ(Color(MAIN_ERROR_LED), kColorRed);
}

TEST_F(DigitalDacTest, OtherEventsDoNothing) {
    OpenModule({"--ttl-in", "0xA5"});
    SetOutputSwitches(0x81);
    // Calling the callbacks directly allows an event code other than the commit. Non-zero inputs
    // and switches are set up beforehand, so a callback that acted would show in the lights or in
    // the trace.
    for (auto callback : {GET_TTL_F, PUT_TTL_F, DAC_F})
        EXPECT_EQ(callback(ManualPanelHandle, 0, 2, nullptr, 0, 0), 0);
    EXPECT_EQ(Color(MAIN_STATUS_LED), kColorUntouched);
    EXPECT_EQ(InputLights(), std::vector<int>(8, 0));
    EXPECT_TRUE(SentNow(qarn::kCmdTtlIn).empty());
    EXPECT_TRUE(SentNow(qarn::kCmdTtlOut).empty());
    EXPECT_TRUE(SentNow(qarn::kCmdDacSample).empty());
}

}  // namespace
