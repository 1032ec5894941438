// The metadata beside a data file: what is written reads back, what is damaged or
// describes another block is refused with a reason, and what a later version adds is
// passed over.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "formats/data_meta.h"
#include "tests/support/temp_dir.h"

namespace {

// Names the cases of a table after their `name` member.
struct ByName {
    // A template, so that the round-trip and the refusal tables can share it. The names become
    // parts of test names, so they must be unique and hold only letters, digits and underscores.
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &c) const {
        return c.param.name;
    }
};

// Channels 0 and 2 on the 5 V and 1.6 V ranges, 1000 points.
DataBlockHeader TwoChannels() {
    DataBlockHeader h;
    h.on = 1;
    h.channels = 2;
    h.points = 1000;
    h.rate = 1000;
    // gain[0] keeps the header's default, which the layout test expects to see written as range
    // index 0, the 5 V range.
    h.channelOn[0] = h.channelOn[2] = 1;
    h.gain[2] = 1;
    return h;
}

// The base that the other metas and the damaged texts start from. Its rates agree with
// TwoChannels: two conversions per frame at 100 kHz, with no delay between frames, give 50 kHz.
// Changing a value here also changes what the layout test must expect.
DataFileMeta Taken() {
    DataFileMeta m;
    m.frameRateKhz = 50.0;
    m.adcRateKhz = 100.0;
    m.interFrameDelayMs = 0.0;
    m.module = "Qarn";
    m.start.mode = StartMode::kNone;
    m.acquiredAt = "2025-03-01T09:30:00Z";
    m.program = "qarn_test 0.1";
    return m;
}

TEST(DataMeta, PathIsBesideTheDataFile) {
    // The suffix is added to the whole name and does not replace the extension, so run.dat and run
    // get different metadata files.
    EXPECT_EQ(DataMetaPath("/tmp/run.dat"), "/tmp/run.dat.json");
    EXPECT_EQ(DataMetaPath("run"), "run.json");
}

TEST(DataMeta, TimestampIsUtc) {
    EXPECT_EQ(UtcTimestamp(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(UtcTimestamp(1740821400), "2025-03-01T09:30:00Z");
}

// The layout docs/file-formats.md shows, member for member.
TEST(DataMeta, EncodesTheDocumentedLayout) {
    // The text is compared byte for byte, so spacing and member order count too. The second
    // channel's delay follows from the ADC rate: one conversion at 100 kHz takes 10 us, and
    // channel 2 is converted second in the frame.
    EXPECT_EQ(EncodeDataMeta(Taken(), TwoChannels(), "run.dat"),
              "{\n"
              "  \"format\": \"qarn_test data file metadata\",\n"
              "  \"format_version\": 1,\n"
              "  \"data_file\": \"run.dat\",\n"
              "  \"points\": 1000,\n"
              "  \"channels\": [\n"
              "    {\"channel\": 0, \"range_index\": 0, \"range_volts\": 5, "
              "\"delay_in_frame_us\": 0},\n"
              "    {\"channel\": 2, \"range_index\": 1, \"range_volts\": 1.6, "
              "\"delay_in_frame_us\": 10}\n"
              "  ],\n"
              "  \"frame_rate_khz\": 50,\n"
              "  \"adc_rate_khz\": 100,\n"
              "  \"inter_frame_delay_ms\": 0,\n"
              "  \"module\": \"Qarn\",\n"
              "  \"start_condition\": {\"mode\": \"none\"},\n"
              "  \"acquired_at\": \"2025-03-01T09:30:00Z\",\n"
              "  \"program\": \"qarn_test 0.1\"\n"
              "}\n");
}

struct RoundTrip {
    const char *name;
    DataFileMeta meta;
};

void PrintTo(const RoundTrip &c, std::ostream *os) {
    *os << c.name;
}

class DataMetaRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DataMetaRoundTrip, ReadsBackAsWritten) {
    const DataBlockHeader h = TwoChannels();
    DataFileMeta read;
    // A leftover from an earlier read. The nothing_known case has an empty module, so it passes
    // only if the parser clears this value.
    read.module = "stale";
    std::string why;
    // The same header goes to both calls, because the parser refuses metadata whose points,
    // channels or ranges differ from the block's.
    ASSERT_TRUE(ParseDataMeta(EncodeDataMeta(GetParam().meta, h, "x.dat"), h, read, why)) << why;
    EXPECT_TRUE(read == GetParam().meta);
}

DataFileMeta Digital() {
    DataFileMeta m = Taken();
    m.start.mode = StartMode::kDigital;
    // Sets the lowest and the highest bit of the one-byte mask, 129 in decimal.
    m.start.ttlMask = 0x81;
    m.start.ttlHigh = false;
    return m;
}

// With crossing false the start is on a level, and upward tells above from below; with crossing
// true it is on an edge, and upward tells rising from falling.
DataFileMeta Analog(bool crossing, bool upward) {
    DataFileMeta m = Taken();
    m.start.mode = StartMode::kAnalog;
    m.start.channel = 5;
    m.start.rangeIndex = 3;
    m.start.thresholdCode = -1200;
    m.start.crossing = crossing;
    m.start.upward = upward;
    return m;
}

DataFileMeta Uneven() {
    DataFileMeta m = Taken();
    // These quotients have no exact decimal form: about 393.44 kHz, 56.21 kHz and 0.0127 ms. The
    // round trip compares with ==, so the writer must give enough digits to restore the same
    // doubles.
    m.adcRateKhz = 24000.0 / 61;
    m.frameRateKhz = 24000.0 / 61 / 7;
    m.interFrameDelayMs = 5 * 61 / 24000.0;
    // Quotes and a line break need escaping in JSON, and the Cyrillic letters take more than one
    // byte each in UTF-8.
    m.module = "Модуль \"7\"\n";
    return m;
}

INSTANTIATE_TEST_SUITE_P(Metas, DataMetaRoundTrip,
                         ::testing::Values(RoundTrip{"acquired", Taken()},
                                           RoundTrip{"nothing_known", DataFileMeta{}},
                                           RoundTrip{"digital_start", Digital()},
                                           RoundTrip{"analog_level_below", Analog(false, false)},
                                           RoundTrip{"analog_rising", Analog(true, true)},
                                           RoundTrip{"uneven_rates_and_quoted_name", Uneven()}),
                         ByName());

// A text as written for the two-channel block, with one member replaced.
std::string With(const std::string &member, const std::string &replacement) {
    std::string text = EncodeDataMeta(Taken(), TwoChannels(), "run.dat");
    // The quotes and the colon keep a short name from matching a longer one: format does not find
    // format_version.
    const std::size_t at = text.find("\"" + member + "\": ");
    // A misspelt member leaves the text valid, so a refusal case built on it fails instead of
    // passing unnoticed.
    if (at == std::string::npos) return text;
    // Members of the top level start lines of their own, two spaces in.
    const std::size_t end = text.find(",\n  \"", at);
    // The replacement stands for the whole member, name included, and the comma after it stays. It
    // can therefore rename a member, repeat it or put two in its place. Entries inside channels
    // are indented by four spaces, so the search for the end does not stop at them. A member must
    // follow the one replaced, which rules out program, the last one.
    return text.replace(at, end - at, replacement);
}

struct Refusal {
    const char *name;
    std::string text;
    // A fragment that the reason must contain, so the rest of the wording can change without
    // breaking the case.
    const char *reasonPart;
};

void PrintTo(const Refusal &c, std::ostream *os) {
    *os << c.name;
}

class DataMetaRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(DataMetaRefused, WithAReasonAndNothingTaken) {
    DataFileMeta meta;
    // A marker that must survive, showing that a refused text leaves the caller's metadata as it
    // was.
    meta.module = "before";
    std::string why;
    EXPECT_FALSE(ParseDataMeta(GetParam().text, TwoChannels(), meta, why));
    EXPECT_NE(why.find(GetParam().reasonPart), std::string::npos) << why;
    EXPECT_EQ(meta.module, "before");
}

// Most of these texts differ from a valid one in a single member, so the refusal can be traced to
// it. Some values are well formed but contradict something else: 999 points against the block's
// 1000, or 150 kHz frames from a 100 kHz converter. Others lie just outside a range, such as mask
// 256, which no longer fits in one byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, DataMetaRefused,
    ::testing::Values(
        Refusal{"not_json", "frame_rate_khz=50", "ошибка JSON"},
        Refusal{"array", "[1, 2]", "не файл метаданных"},
        Refusal{"other_format", With("format", "\"format\": \"something else\""),
                "не файл метаданных"},
        Refusal{"no_version", With("format_version", "\"x\": 1"), "format_version"},
        Refusal{"fractional_version", With("format_version", "\"format_version\": 1.5"),
                "format_version"},
        Refusal{"other_points", With("points", "\"points\": 999"), "другой блок"},
        Refusal{"points_as_text", With("points", "\"points\": \"1000\""), "points"},
        Refusal{"other_channels",
                With("channels",
                     "\"channels\": [{\"channel\": 0, \"range_index\": 0}, {\"channel\": 3, "
                     "\"range_index\": 1}]"),
                "другой блок"},
        Refusal{"other_range",
                With("channels",
                     "\"channels\": [{\"channel\": 0, \"range_index\": 0}, {\"channel\": 2, "
                     "\"range_index\": 2}]"),
                "другой блок"},
        Refusal{"channel_out_of_range",
                With("channels", "\"channels\": [{\"channel\": 9, \"range_index\": 0}]"),
                "channels"},
        Refusal{"zero_rate", With("frame_rate_khz", "\"frame_rate_khz\": 0"), "frame_rate_khz"},
        Refusal{"negative_rate", With("adc_rate_khz", "\"adc_rate_khz\": -100"), "adc_rate_khz"},
        Refusal{"huge_rate", With("frame_rate_khz", "\"frame_rate_khz\": 1e300"), "frame_rate_khz"},
        Refusal{"rate_as_text", With("frame_rate_khz", "\"frame_rate_khz\": \"50\""),
                "frame_rate_khz"},
        Refusal{"negative_delay", With("inter_frame_delay_ms", "\"inter_frame_delay_ms\": -1"),
                "inter_frame_delay_ms"},
        Refusal{"frames_faster_than_conversions", With("frame_rate_khz", "\"frame_rate_khz\": 150"),
                "частота кадров"},
        Refusal{"module_as_number", With("module", "\"module\": 7"), "module"},
        Refusal{"long_module", With("module", "\"module\": \"" + std::string(300, 'x') + "\""),
                "module"},
        Refusal{"start_without_mode", With("start_condition", "\"start_condition\": {}"),
                "start_condition"},
        Refusal{"digital_mask_too_large",
                With("start_condition",
                     "\"start_condition\": {\"mode\": \"digital\", \"mask\": 256, \"lines\": "
                     "\"high\"}"),
                "start_condition"},
        Refusal{"level_that_rises",
                With("start_condition",
                     "\"start_condition\": {\"mode\": \"analog\", \"channel\": 1, "
                     "\"range_index\": 0, \"threshold_code\": 10, \"kind\": \"level\", "
                     "\"direction\": \"rising\"}"),
                "start_condition"},
        Refusal{"duplicate_member", With("module", "\"module\": \"a\", \"module\": \"b\""),
                "повторено"}),
    ByName());

TEST(DataMeta, UnknownMembersNullsAndLaterVersionsAreTolerated) {
    // One replacement both raises the version and slips in an unknown member with a nested value,
    // which the parser has to skip as a whole.
    std::string text = With("format_version", "\"format_version\": 3, \"sensor\": {\"t\": [1]}");
    const std::size_t at = text.find("\"frame_rate_khz\": 50");
    // 20 is the length of the text searched for, and the 16 below likewise. Both must change along
    // with those texts.
    text.replace(at, 20, "\"frame_rate_khz\": null");
    const std::size_t start = text.find("{\"mode\": \"none\"}");
    text.replace(start, 16, "{\"mode\": \"clock\", \"edge\": 1}");
    DataFileMeta meta;
    std::string why;
    ASSERT_TRUE(ParseDataMeta(text, TwoChannels(), meta, why)) << why;
    // A null counts as a value not known, the same as a member left out, while a rate of 0 is
    // refused.
    EXPECT_FALSE(meta.frameRateKhz.has_value());
    EXPECT_EQ(meta.adcRateKhz, 100.0);
    // An unfamiliar start mode is kept as unknown instead of spoiling the rest of the file, and
    // its extra member is ignored.
    EXPECT_EQ(meta.start.mode, StartMode::kUnknown);
    EXPECT_EQ(meta.module, "Qarn");
}

TEST(DataMeta, OnlyTheBlockMembersAreRequired) {
    // Starts out filled, so equality with an empty DataFileMeta at the end shows that parsing
    // replaces the old contents and does not merge into them.
    DataFileMeta meta = Taken();
    std::string why;
    ASSERT_TRUE(
        ParseDataMeta("{\"format\": \"qarn_test data file metadata\", \"format_version\": 1,"
                      " \"points\": 1000, \"channels\": [{\"channel\": 0, \"range_index\": "
                      "0}, {\"channel\": 2, \"range_index\": 1}]}",
                      TwoChannels(), meta, why))
        << why;
    EXPECT_TRUE(meta == DataFileMeta{});
}

class DataMetaFile : public ::testing::Test {
  protected:
    // The path of the data file, which these tests never create: the metadata functions only
    // derive their own path from it. Each test has a fresh folder, so no metadata is left over
    // from another.
    std::string Dat() const { return dir_.file("run.dat"); }
    testsupport::TempDir dir_;
};

TEST_F(DataMetaFile, WrittenBesideTheDataFileAndReadBack) {
    int error = 0;
    ASSERT_TRUE(WriteDataMetaFile(Dat().c_str(), Taken(), TwoChannels(), &error)) << error;
    // The writer is given a full path, but data_file inside the text holds the bare file name.
    EXPECT_EQ(testsupport::ReadFileBytes(dir_.file("run.dat.json")),
              EncodeDataMeta(Taken(), TwoChannels(), "run.dat"));
    DataFileMeta meta;
    std::string why;
    EXPECT_EQ(ReadDataMetaFile(Dat().c_str(), TwoChannels(), meta, why), DataMetaRead::kRead)
        << why;
    EXPECT_TRUE(meta == Taken());
}

TEST_F(DataMetaFile, AbsentIsNoRefusal) {
    DataFileMeta meta;
    std::string why;
    // A data file without metadata has a result of its own, so callers can tell it from metadata
    // that was found and turned down.
    EXPECT_EQ(ReadDataMetaFile(Dat().c_str(), TwoChannels(), meta, why), DataMetaRead::kAbsent);
}

TEST_F(DataMetaFile, ALargeFileIsRefusedUnread) {
    // One byte over the limit. Blanks are not valid JSON either, so the reason checked below shows
    // that the size was what decided.
    testsupport::WriteFileBytes(dir_.file("run.dat.json"), std::string(kDataMetaMaxBytes + 1, ' '));
    DataFileMeta meta;
    std::string why;
    EXPECT_EQ(ReadDataMetaFile(Dat().c_str(), TwoChannels(), meta, why), DataMetaRead::kRefused);
    EXPECT_NE(why.find("64 КиБ"), std::string::npos) << why;
}

// A named pipe in its place would block a reader that opened it plainly.
TEST_F(DataMetaFile, ANamedPipeIsRefusedWithoutWaiting) {
    // Nothing ever opens the pipe for writing, so a plain blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo(dir_.file("run.dat.json").c_str(), 0600), 0);
    DataFileMeta meta;
    std::string why;
    EXPECT_EQ(ReadDataMetaFile(Dat().c_str(), TwoChannels(), meta, why), DataMetaRead::kRefused);
    EXPECT_NE(why.find("не обычный файл"), std::string::npos) << why;
}

TEST_F(DataMetaFile, AMissingDirectoryFailsTheWrite) {
    int error = 0;
    EXPECT_FALSE(
        WriteDataMetaFile(dir_.file("none/run.dat").c_str(), Taken(), TwoChannels(), &error));
    // The writer reports the system's error code and does not create the missing folder.
    EXPECT_EQ(error, ENOENT);
}

}  // namespace

namespace {

ADC_PARS_QARN ReadBack(std::uint16_t inputMode) {
    ADC_PARS_QARN p{};
    // Picks the start condition: the test below expects 0 to mean none, 1 digital, 3 analog and 2
    // unknown. The other fields start at zero, and a case sets the ones its mode needs.
    p.InputMode = inputMode;
    p.AdcRate = 24000.0 / 61;
    p.KadrRate = p.AdcRate / 3;
    p.InterKadrDelay = 0.25;
    return p;
}

TEST(DataMeta, ParametersReadBackGiveTheRatesAndTheStartCondition) {
    const DataFileMeta free = MetaOfParameters(ReadBack(0));
    // Compared exactly: the expression divides in the same order as ReadBack does, so the rate
    // must come through unchanged.
    EXPECT_EQ(free.frameRateKhz, 24000.0 / 61 / 3);
    EXPECT_EQ(free.adcRateKhz, 24000.0 / 61);
    EXPECT_EQ(free.interFrameDelayMs, 0.25);
    EXPECT_EQ(free.start.mode, StartMode::kNone);
    // The parameters carry none of these three, so they stay empty for the caller to fill in.
    EXPECT_TRUE(free.module.empty() && free.acquiredAt.empty() && free.program.empty());

    ADC_PARS_QARN digital = ReadBack(1);
    digital.SynchroAdPorog = 0x1A5;  // the mask is the low byte
    digital.SynchroAdChannel = 1;    // every masked line low
    const StartConditionMeta d = MetaOfParameters(digital).start;
    EXPECT_EQ(d.mode, StartMode::kDigital);
    EXPECT_EQ(d.ttlMask, 0xA5);
    EXPECT_FALSE(d.ttlHigh);

    ADC_PARS_QARN analog = ReadBack(3);
    // One number holds both channel and range: 133 is 2 * 64 + 5, so range index 2 and channel 5.
    analog.SynchroAdChannel = 5 + 64 * 2;
    analog.SynchroAdPorog = -300;
    analog.SynchroAdType = 1;
    // With type 1 selecting a crossing, mode 0 means a falling one, hence upward is false below.
    analog.SynchroAdMode = 0;
    const StartConditionMeta a = MetaOfParameters(analog).start;
    EXPECT_EQ(a.mode, StartMode::kAnalog);
    EXPECT_EQ(a.channel, 5);
    EXPECT_EQ(a.rangeIndex, 2);
    EXPECT_EQ(a.thresholdCode, -300);
    EXPECT_TRUE(a.crossing);
    EXPECT_FALSE(a.upward);

    EXPECT_EQ(MetaOfParameters(ReadBack(2)).start.mode, StartMode::kUnknown);
    ADC_PARS_QARN broken = ReadBack(0);
    // A zero rate becomes an absent value. Written out as 0, it would make ParseDataMeta refuse
    // the file.
    broken.KadrRate = 0.0;
    EXPECT_FALSE(MetaOfParameters(broken).frameRateKhz.has_value());
}

}  // namespace
