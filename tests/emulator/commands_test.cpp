// Control requests on the module: data-stage lengths, refusals and their effects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "emulator/clock.h"
#include "emulator/commands.h"
#include "platform/kernel/kernel.h"

namespace qarn::emu {
namespace {

using qarn::DeviceRequest;
using qarn::kToHost;
using qarn::kToModule;

// Sends control requests straight to HandleDeviceRequest, with no process or socket in between,
// and checks status, byte count, returned data and the state left in the device. The fixture
// builds a new Device for each test from command-line style arguments, so what one case loads or
// starts does not reach the next. Tables cover data-stage lengths and malformed sampling blocks;
// the remaining tests send several requests in a row, where a later one shows the effect of an
// earlier one.
class CommandsTest : public ::testing::Test {
  protected:
    // Can be called again inside a test to replace the device by one with other arguments. A
    // failed ASSERT leaves only this function, so device_ then keeps its former value.
    void Make(std::vector<std::string> args) {
        ASSERT_EQ(ParseOptions(args, options_, nullptr), ParseResult::Run);
        device_ = std::make_unique<Device>(options_, trace_, MonotonicNs());
    }
    void SetUp() override { Make({"--signal", "0:dc:0.25", "--ttl-in", "0x5A"}); }

    // The bytes are the data stage: the payload for a request to the module, or a buffer whose
    // size limits the answer for one to the host.
    ControlResult Send(DeviceRequest request, std::vector<std::uint8_t> out) {
        return HandleDeviceRequest(*device_, request, out, MonotonicNs());
    }
    // Uses a buffer of zeros, enough where only the length matters. Sent to the module it is a
    // payload of zeros, which is why the row "fill, zeros" is refused: it asks for 0 channels.
    ControlResult Send(DeviceRequest request, std::size_t outSize) {
        return Send(request, std::vector<std::uint8_t>(outSize));
    }
    // Puts the two bytes together low byte first and converts them to a signed code. The fallback
    // -9999 lies outside the 12-bit codes -2048..2047, so it cannot pass for a sample.
    std::int16_t Sample(std::uint16_t word) {
        ControlResult r = Send({kToHost, qarn::kCmdAdcSample, word, 0}, 2);
        EXPECT_EQ(r.status, ERROR_SUCCESS);
        return r.data.size() == 2 ? static_cast<std::int16_t>(r.data[0] | (r.data[1] << 8)) : -9999;
    }

    Options options_;
    Trace trace_;
    // Declared last, so it is destroyed before the options and the trace it was built from.
    std::unique_ptr<Device> device_;
};

// outSize is the buffer offered and bytes the amount expected to be transferred; they differ when
// the buffer is larger than the answer or the request is refused.
struct StageCase {
    const char *what;
    DeviceRequest request;
    std::size_t outSize;
    std::uint32_t status;
    std::uint32_t bytes;
};

class DataStageTest : public CommandsTest, public ::testing::WithParamInterface<StageCase> {};

// The size of the returned data is compared for reads and for refusals. A successful write reports
// bytes taken from the caller, so its count says nothing about returned data.
TEST_P(DataStageTest, TransfersWhatTheCommandHasAndTheBufferTakes) {
    const StageCase &c = GetParam();
    ControlResult r = Send(c.request, c.outSize);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.bytes, c.bytes) << c.what;
    if (c.request.Direction == kToHost || r.status != ERROR_SUCCESS) {
        EXPECT_EQ(r.data.size(), r.bytes) << c.what;
    }
}

constexpr std::uint32_t kOk = ERROR_SUCCESS;
constexpr std::uint32_t kBad = ERROR_INVALID_PARAMETER;

// The memory has 256 bytes and a read must end inside it: 254 + 2 fits, 255 + 2 is refused whole
// and not shortened. Fixed-size answers are cut to the buffer instead, so 400 bytes offered for
// the parameters return 296. kCmdStartStop with 1 needs a sampling block loaded first, whereas
// kCmdStartAdc runs on the power-on block. kCmdAdchan ignores the high byte of its word, but
// kCmdAdcSample refuses it.
INSTANTIATE_TEST_SUITE_P(
    Table, DataStageTest,
    ::testing::Values(
        StageCase{"memory", {kToHost, qarn::kCmdGetArray, 0, 0}, 2, kOk, 2},
        StageCase{"all memory", {kToHost, qarn::kCmdGetArray, 0, 0}, 256, kOk, 256},
        StageCase{"memory end", {kToHost, qarn::kCmdGetArray, 254, 0}, 2, kOk, 2},
        StageCase{"memory past end", {kToHost, qarn::kCmdGetArray, 255, 0}, 2, kBad, 0},
        StageCase{"memory far", {kToHost, qarn::kCmdGetArray, 0xFFFF, 0}, 1, kBad, 0},
        StageCase{"start, nothing loaded", {kToHost, qarn::kCmdStartStop, 1, 0}, 0, kBad, 0},
        StageCase{"start-stop 2", {kToHost, qarn::kCmdStartStop, 2, 0}, 0, kBad, 0},
        StageCase{"stop", {kToHost, qarn::kCmdStartStop, 0, 0}, 0, kOk, 0},
        StageCase{"soft parm, short", {kToModule, qarn::kCmdSoftParm, 0, 0}, 19, kBad, 0},
        StageCase{"adchan", {kToHost, qarn::kCmdAdchan, 0x41, 0}, 2, kOk, 2},
        StageCase{"adchan high byte ignored", {kToHost, qarn::kCmdAdchan, 0x7741, 0}, 2, kOk, 2},
        StageCase{"adchan channel 8", {kToHost, qarn::kCmdAdchan, 0x08, 0}, 2, kBad, 0},
        StageCase{"ttl in", {kToHost, qarn::kCmdTtl, 0, 0}, 1, kOk, 1},
        StageCase{"ttl in, big buffer", {kToHost, qarn::kCmdTtl, 0, 0}, 4, kOk, 1},
        StageCase{"ttl in, no buffer", {kToHost, qarn::kCmdTtl, 0, 0}, 0, kOk, 0},
        StageCase{"ttl out", {kToModule, qarn::kCmdTtl, 0x1FF, 0}, 1, kOk, 1},
        StageCase{"dac", {kToModule, qarn::kCmdDac, 100, 0}, 1, kOk, 1},
        StageCase{"name", {kToHost, qarn::kCmdGetName, 0, 0}, 32, kOk, 32},
        StageCase{"name, short buffer", {kToHost, qarn::kCmdGetName, 0, 0}, 10, kOk, 10},
        StageCase{"pars", {kToHost, qarn::kCmdGetAdcPars, 0, 0}, 296, kOk, 296},
        StageCase{"pars, big buffer", {kToHost, qarn::kCmdGetAdcPars, 0, 0}, 400, kOk, 296},
        StageCase{"fill, wrong size", {kToModule, qarn::kCmdFillAdcPars, 0, 0}, 295, kBad, 0},
        StageCase{"fill, zeros", {kToModule, qarn::kCmdFillAdcPars, 0, 0}, 296, kBad, 0},
        StageCase{"start adc", {kToHost, qarn::kCmdStartAdc, 0, 0}, 0, kOk, 0},
        StageCase{"stop adc", {kToHost, qarn::kCmdStopAdc, 0, 0}, 0, kOk, 0},
        StageCase{"sample", {kToHost, qarn::kCmdAdcSample, 7 + 192, 0}, 2, kOk, 2},
        StageCase{"sample channel 8", {kToHost, qarn::kCmdAdcSample, 8, 0}, 2, kBad, 0},
        StageCase{"sample high bits", {kToHost, qarn::kCmdAdcSample, 0x100, 0}, 2, kBad, 0},
        StageCase{"dac sample", {kToModule, qarn::kCmdDacSample, 5, 0}, 0, kOk, 0},
        StageCase{"second dac", {kToModule, qarn::kCmdDacSample, 5, 1}, 0, kBad, 0},
        StageCase{"ttl in word", {kToHost, qarn::kCmdTtlIn, 0, 0}, 2, kOk, 2},
        StageCase{"ttl out word", {kToModule, qarn::kCmdTtlOut, 3, 0}, 0, kOk, 0},
        StageCase{"unknown", {kToHost, 0x99, 0, 0}, 2, ERROR_NOT_SUPPORTED, 0},
        StageCase{"unknown 1", {kToHost, 1, 0, 0}, 2, ERROR_NOT_SUPPORTED, 0}));

// The second read starts at offset 1 and returns the 4, so the request value is a byte offset into
// the memory.
TEST_F(CommandsTest, MemoryHoldsTheLinkTestBytesAndAVersion) {
    EXPECT_EQ(Send({kToHost, qarn::kCmdGetArray, 0, 0}, 5).data,
              (std::vector<std::uint8_t>{3, 4, 1, 0, 0}));
    EXPECT_EQ(Send({kToHost, qarn::kCmdGetArray, 1, 0}, 1).data, (std::vector<std::uint8_t>{4}));
}

TEST_F(CommandsTest, NameIsNulPadded) {
    std::vector<std::uint8_t> expected(32, 0);
    std::memcpy(expected.data(), "Qarn", 4);
    EXPECT_EQ(Send({kToHost, qarn::kCmdGetName, 0, 0}, 32).data, expected);
}

// The words are channel 2 on range 1 (66 = 2 + 64) and channel 5 on range 3 (197 = 5 + 192). 24000
// / 7 = 3428.6 gives divider 3429, and two channels halve the frame rate.
TEST_F(CommandsTest, FillIsRoundedAndReadBackAndARefusalKeepsTheBlockInForce) {
    ADC_PARS_QARN asked{};
    asked.ChannelsQuantity = 2;
    asked.ControlTable[0] = 66;
    asked.ControlTable[1] = 197;
    asked.AdcRate = 7.0;
    std::vector<std::uint8_t> bytes(sizeof asked);
    // The block travels as the raw bytes of the structure, so its layout and its size of 296 are
    // part of the command.
    std::memcpy(bytes.data(), &asked, sizeof asked);
    ASSERT_EQ(Send({kToModule, qarn::kCmdFillAdcPars, 0, 0}, bytes).status, kOk);

    ADC_PARS_QARN got{};
    ControlResult r = Send({kToHost, qarn::kCmdGetAdcPars, 0, 0}, 296);
    ASSERT_EQ(r.data.size(), sizeof got);
    std::memcpy(&got, r.data.data(), sizeof got);
    EXPECT_EQ(got.ChannelsQuantity, 2);
    EXPECT_EQ(got.ControlTable[1], 197);
    EXPECT_DOUBLE_EQ(got.AdcRate, 24000.0 / 3429);
    EXPECT_DOUBLE_EQ(got.KadrRate, 24000.0 / 3429 / 2);

    // Everything else in the block is still acceptable, so the refusal comes from the clock source
    // alone.
    asked.ClkSource = 1;
    std::memcpy(bytes.data(), &asked, sizeof asked);
    EXPECT_EQ(Send({kToModule, qarn::kCmdFillAdcPars, 0, 0}, bytes).status, kBad);
    EXPECT_EQ(Send({kToHost, qarn::kCmdGetAdcPars, 0, 0}, 296).data, r.data);
}

// The 20 bytes are the marker, the count N, the rate in Hz low byte first (0x03E8 = 1000), N
// ranges, N channels and zeros. Here ranges 3, 1 and channels 0, 5 become the words 192 and 69.
// Eight of each fill the block exactly: 4 + 8 + 8 = 20.
TEST_F(CommandsTest, SamplingParameterBlockLoadsTheTableAndAllowsTheDirectStart) {
    std::vector<std::uint8_t> block = {0xA5, 0x02, 0xE8, 0x03, 0x03, 0x01, 0x00, 0x05};
    block.resize(20);
    ASSERT_EQ(Send({kToModule, qarn::kCmdSoftParm, 0, 0}, block).bytes, 20u);
    // A reference into the live device, so it shows the module's block without another request.
    const ADC_PARS_QARN &p = device_->module.pars;
    EXPECT_EQ(p.ChannelsQuantity, 2);
    EXPECT_EQ(p.ControlTable[0], 0 + 64 * 3);
    EXPECT_EQ(p.ControlTable[1], 5 + 64 * 1);
    EXPECT_EQ(p.AdcRate, 1.0);  // 1000 Hz
    EXPECT_EQ(p.InputMode, 0);
    EXPECT_EQ(Send({kToHost, qarn::kCmdStartStop, 1, 0}, 0).status, kOk);
    EXPECT_EQ(device_->stream.state(), StreamState::Running);
    EXPECT_EQ(Send({kToHost, qarn::kCmdStartStop, 0, 0}, 0).status, kOk);
    EXPECT_EQ(device_->stream.state(), StreamState::Stopped);
}

struct BlockCase {
    const char *what;
    std::vector<std::uint8_t> head;  // padded with zeros to 20 bytes
};

class BadSoftParmTest : public CommandsTest, public ::testing::WithParamInterface<BlockCase> {};

// Besides comparing the parameters, it tries a direct start, which must still fail: a refused
// block must not count as loaded.
TEST_P(BadSoftParmTest, IsRefusedAndChangesNothing) {
    std::vector<std::uint8_t> block = GetParam().head;
    block.resize(20);
    const ADC_PARS_QARN before = device_->module.pars;
    EXPECT_EQ(Send({kToModule, qarn::kCmdSoftParm, 0, 0}, block).status, kBad) << GetParam().what;
    EXPECT_EQ(std::memcmp(&before, &device_->module.pars, sizeof before), 0);
    EXPECT_EQ(Send({kToHost, qarn::kCmdStartStop, 1, 0}, 0).status, kBad);
}

// N = 9 would need 4 + 18 = 22 bytes. In the last row the fields are acceptable and only the final
// unused byte is not zero.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSoftParmTest,
    ::testing::Values(
        BlockCase{"marker", {0xA4, 1, 0xE8, 3, 0, 0}}, BlockCase{"N 0", {0xA5, 0, 0xE8, 3}},
        BlockCase{"N 9", {0xA5, 9, 0xE8, 3}}, BlockCase{"rate 0", {0xA5, 1, 0, 0, 0, 0}},
        BlockCase{"gain 4", {0xA5, 1, 0xE8, 3, 4, 0}},
        BlockCase{"channel 8", {0xA5, 1, 0xE8, 3, 0, 8}},
        BlockCase{"padding", {0xA5, 1, 0xE8, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}));

// A code is volts / range * 2048, cut to a whole number and held at 2047: 0.25 / 0.16 * 2048 =
// 3200 is clipped. Both sampling commands must agree, so kCmdAdchan returns 1024 as the bytes 00
// 04.
TEST_F(CommandsTest, SingleSamplesReadTheSignalThroughTheRange) {
    EXPECT_EQ(Sample(0 + 64 * 0), 102);   // 0.25 V of 5 V: 102.4
    EXPECT_EQ(Sample(0 + 64 * 2), 1024);  // of 0.5 V
    EXPECT_EQ(Sample(0 + 64 * 3), 2047);  // clipped on 0.16 V
    ControlResult direct = Send({kToHost, qarn::kCmdAdchan, 0 + 64 * 2, 0}, 2);
    EXPECT_EQ(direct.data, (std::vector<std::uint8_t>{0x00, 0x04}));
}

// The output uses the 5 V scale: code -400 is -400 * 5 / 2048 = -0.9765625 V, and on the 1.6 V
// range that reads -0.9765625 / 1.6 * 2048 = -1250. Both output commands drive the same value.
TEST_F(CommandsTest, TheDacIsLoopedBackToInputSeven) {
    EXPECT_EQ(Sample(7), 0);
    Send({kToModule, qarn::kCmdDac, 1024, 0}, 1);
    EXPECT_EQ(Sample(7), 1024);
    Send({kToModule, qarn::kCmdDacSample, static_cast<std::uint16_t>(-400), 0}, 0);
    EXPECT_EQ(Sample(7 + 64), -1250);  // -0.9765625 V of 1.6 V
}

// Raising the outputs must not change the inputs unless they are looped back, so the second read
// still gives 0x5A.
TEST_F(CommandsTest, DigitalLinesComeFromTheCommandLine) {
    EXPECT_EQ(Send({kToHost, qarn::kCmdTtl, 0, 0}, 1).data, (std::vector<std::uint8_t>{0x5A}));
    Send({kToModule, qarn::kCmdTtlOut, 0xFF, 0}, 0);
    EXPECT_EQ(Send({kToHost, qarn::kCmdTtlIn, 0, 0}, 2).data, (std::vector<std::uint8_t>{0x5A, 0}));
}

// Each write is read back through the other read command, so both pairs must share one set of
// lines. Bits above the low eight are dropped: 0x1A5 reads as 0xA5.
TEST_F(CommandsTest, LoopedBackLinesFollowTheLowEightOutputs) {
    Make({"--loopback-ttl"});
    Send({kToModule, qarn::kCmdTtl, 0x1A5, 0}, 1);
    EXPECT_EQ(Send({kToHost, qarn::kCmdTtlIn, 0, 0}, 2).data, (std::vector<std::uint8_t>{0xA5, 0}));
    Send({kToModule, qarn::kCmdTtlOut, 0x0103, 0}, 0);
    EXPECT_EQ(Send({kToHost, qarn::kCmdTtl, 0, 0}, 1).data, (std::vector<std::uint8_t>{0x03}));
}

}  // namespace
}  // namespace qarn::emu
