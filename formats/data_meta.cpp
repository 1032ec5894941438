/*
 * Writes and reads the JSON text kept beside a data file, with the rates, start condition and
 * origin of its block. MetaOfParameters builds a DataFileMeta from parameters, EncodeDataMeta lays
 * it out as text and WriteDataMetaFile replaces the file with it. On the way back,
 * ReadDataMetaFile reads a bounded amount and ParseDataMeta compares it with the block's header
 * before the caller's metadata changes. An unknown value is an empty optional or string in memory
 * and null in the file.
 */
#include "formats/data_meta.h"

#include <cerrno>
#include <cmath>
#include <vector>

#include "devlink/module_facts.h"
#include "formats/atomic_file.h"
#include "formats/file_error.h"
#include "formats/file_read.h"
#include "formats/json.h"

namespace {

// Beyond these no module runs; a value outside them is a damaged file.
constexpr double kHighestRateKhz = 1.0e6;
constexpr double kLongestDelayMs = 1.0e9;
constexpr std::size_t kLongestText = 256;

// Starts a member of the top-level object; the caller adds the value and the comma. The key is not
// escaped, so it must hold no quotes or backslashes.
void Line(std::string &out, const char *key) {
    out += "  \"";
    out += key;
    out += "\": ";
}

void OptionalNumber(std::string &out, const std::optional<double> &value) {
    if (value)
        AppendJsonNumber(out, *value);
    else
        out += "null";
}

// Empty and unknown text are one and the same: both are written as null, which OptionalString
// reads back as empty.
void OptionalText(std::string &out, const std::string &text) {
    if (text.empty())
        out += "null";
    else
        AppendJsonString(out, text);
}

// The modes and words written here are those ParseStart accepts. Changing a word in one place only
// would make it refuse the file or, for a mode, read the condition as unknown.
void EncodeStart(std::string &out, const StartConditionMeta &s) {
    switch (s.mode) {
        case StartMode::kUnknown:
            out += "null";
            return;
        case StartMode::kNone:
            // This says that there was no start condition, while null above says that it is not
            // known.
            out += "{\"mode\": \"none\"}";
            return;
        case StartMode::kDigital:
            out += "{\"mode\": \"digital\", \"mask\": " + std::to_string(s.ttlMask) +
                   ", \"lines\": " + (s.ttlHigh ? "\"high\"" : "\"low\"") + "}";
            return;
        case StartMode::kAnalog: {
            // Keeps the table index within 0..3: an index of 5 would be written as 1.
            const int range = s.rangeIndex & 3;
            out += "{\"mode\": \"analog\", \"channel\": " + std::to_string(s.channel) +
                   ", \"range_index\": " + std::to_string(range) + ", \"range_volts\": ";
            AppendJsonNumber(out, qarn::kRangeVolts[static_cast<std::size_t>(range)]);
            out += ", \"threshold_code\": " + std::to_string(s.thresholdCode) +
                   ", \"threshold_volts\": ";
            // A code of half the full scale gives half the range in volts. The volts are there for
            // whoever reads the file; ParseStart takes only the code and the range index.
            AppendJsonNumber(out, s.thresholdCode *
                                      qarn::kRangeVolts[static_cast<std::size_t>(range)] /
                                      qarn::kFullScaleCodes);
            out += std::string(", \"kind\": ") + (s.crossing ? "\"crossing\"" : "\"level\"") +
                   ", \"direction\": ";
            // The wording depends on the kind: a crossing has an edge, a level has a side.
            // ParseStart refuses a mixed pair such as "level" with "rising".
            if (s.crossing)
                out += s.upward ? "\"rising\"" : "\"falling\"";
            else
                out += s.upward ? "\"above\"" : "\"below\"";
            out += "}";
            return;
        }
    }
}

// --- reading -----------------------------------------------------------------------

struct Check {
    // Stays empty until a check fails; ParseDataMeta takes any text here as a refusal.
    std::string why;
    // Keeps the first reason and ignores later ones. The constant false lets a failing check
    // return this call directly.
    bool Fail(const std::string &reason) {
        if (why.empty()) why = reason;
        return false;
    }
    bool Field(const std::string &key, const char *wanted) {
        return Fail("поле \"" + key + "\": ожидалось " + wanted);
    }
};

// The range is tested before the cast, because converting a double that does not fit an int is
// undefined; lo and hi must therefore lie within int. 3.0 gives 3, while 3.5 differs from its
// floor and is refused, as is NaN. On refusal out keeps its value.
bool WholeNumber(const JsonValue &v, double lo, double hi, int &out) {
    if (v.type != JsonType::kNumber || v.number != std::floor(v.number) || v.number < lo ||
        v.number > hi)
        return false;
    out = static_cast<int>(v.number);
    return true;
}

// Absent or null: unknown. A number outside [lo, hi] (or not above lo when open): refused.
bool OptionalRate(const JsonValue &root, const char *key, double lo, double hi, bool aboveLo,
                  std::optional<double> &out, Check &check) {
    const JsonValue *v = root.Find(key);
    out.reset();
    if (v == nullptr || v->type == JsonType::kNull) return true;
    // With lo at 0, a rate of 0 is refused (aboveLo is true) but a delay of 0 is accepted. The
    // negated comparison also refuses NaN.
    if (v->type != JsonType::kNumber || !(aboveLo ? v->number > lo : v->number >= lo) ||
        v->number > hi)
        return check.Field(key, "число в допустимых пределах или null");
    out = v->number;
    return true;
}

bool OptionalString(const JsonValue &root, const char *key, std::string &out, Check &check) {
    const JsonValue *v = root.Find(key);
    out.clear();
    if (v == nullptr || v->type == JsonType::kNull) return true;
    // The limit counts bytes, not characters: in UTF-8, 256 bytes hold 128 Cyrillic letters.
    if (v->type != JsonType::kString || v->text.size() > kLongestText)
        return check.Field(key, "строка не длиннее 256 байт или null");
    out = v->text;
    return true;
}

// Reports no reason of its own, so that the caller can name the whole group of fields it expected.
bool TextMember(const JsonValue &object, const char *key, std::string &out) {
    const JsonValue *v = object.Find(key);
    if (v == nullptr || v->type != JsonType::kString) return false;
    out = v->text;
    return true;
}

// Absent or null leaves the default condition and is no error. A refusal can leave some fields
// already filled in; ParseDataMeta then drops its whole local copy.
bool ParseStart(const JsonValue *v, StartConditionMeta &start, Check &check) {
    start = StartConditionMeta{};
    if (v == nullptr || v->type == JsonType::kNull) return true;
    const std::string key = "start_condition";
    std::string mode;
    if (v->type != JsonType::kObject || !TextMember(*v, "mode", mode))
        return check.Field(key, "объект с полем \"mode\"");
    if (mode == "none") {
        start.mode = StartMode::kNone;
        return true;
    }
    if (mode == "digital") {
        std::string lines;
        const JsonValue *mask = v->Find("mask");
        // The mode is set only after the mask and the line level have both passed. The mask's
        // limits match the eight bits MetaOfParameters keeps.
        if (mask == nullptr || !WholeNumber(*mask, 0, 255, start.ttlMask) ||
            !TextMember(*v, "lines", lines) || (lines != "high" && lines != "low"))
            return check.Field(key, "маска 0..255 и lines \"high\" или \"low\"");
        start.mode = StartMode::kDigital;
        start.ttlHigh = lines == "high";
        return true;
    }
    if (mode == "analog") {
        std::string kind;
        std::string direction;
        const JsonValue *channel = v->Find("channel");
        const JsonValue *range = v->Find("range_index");
        const JsonValue *threshold = v->Find("threshold_code");
        // Each pointer is tested before it is dereferenced, so the order inside this condition
        // matters. The threshold may be any signed 16-bit value.
        if (channel == nullptr || !WholeNumber(*channel, 0, 7, start.channel) || range == nullptr ||
            !WholeNumber(*range, 0, 3, start.rangeIndex) || threshold == nullptr ||
            !WholeNumber(*threshold, -32768, 32767, start.thresholdCode) ||
            !TextMember(*v, "kind", kind) || !TextMember(*v, "direction", direction))
            return check.Field(key, "канал, диапазон, порог, kind и direction");
        // Every kind other than "crossing" gives false here, so the test below must still compare
        // with "level"; otherwise an unknown kind with "above" would pass as a level.
        start.crossing = kind == "crossing";
        const bool fits = start.crossing
                              ? direction == "rising" || direction == "falling"
                              : kind == "level" && (direction == "above" || direction == "below");
        if (!fits)
            return check.Field(key,
                               "kind \"level\" с above/below или \"crossing\" с rising/falling");
        // One flag serves both kinds, and the check above has already tied each word to its own
        // kind.
        start.upward = direction == "rising" || direction == "above";
        start.mode = StartMode::kAnalog;
        return true;
    }
    // A mode of a later version: the block is still good, its start condition unknown.
    start.mode = StartMode::kUnknown;
    return true;
}

// The file must describe this very block: a metadata file left beside a ".dat" that
// was replaced since would give it another block's rate.
bool SameBlock(const JsonValue &root, const DataBlockHeader &header, Check &check) {
    const JsonValue *points = root.Find("points");
    int n = -1;
    if (points == nullptr || !WholeNumber(*points, 0, 2147483647.0, n))
        return check.Field("points", "целое число");
    if (n != header.points)
        return check.Fail("метаданные описывают другой блок: " + std::to_string(n) +
                          " точек, а в файле данных " + std::to_string(header.points));
    const JsonValue *channels = root.Find("channels");
    if (channels == nullptr || channels->type != JsonType::kArray || channels->items.size() > 8)
        return check.Field("channels", "массив не более чем из 8 каналов");
    std::vector<std::pair<int, int>> listed;
    for (const JsonValue &c : channels->items) {
        // Only the channel number and the range index are compared with the block. The volts and
        // the delay in the frame follow from other values and are not read.
        const JsonValue *number = c.Find("channel");
        const JsonValue *range = c.Find("range_index");
        int channel = 0;
        int gain = 0;
        if (number == nullptr || !WholeNumber(*number, 0, 7, channel) || range == nullptr ||
            !WholeNumber(*range, 0, 3, gain))
            return check.Field("channels", "каналы 0..7 с диапазонами 0..3");
        listed.emplace_back(channel, gain);
    }
    std::vector<std::pair<int, int>> inFile;
    for (int j = 0; j < 8; ++j)
        if (header.channelOn[j] != 0) inFile.emplace_back(j, header.gain[j]);
    // Vectors compare element by element, so order and repeats count. The header's pairs run by
    // rising channel number: a file that lists channel 3 before channel 1, or channel 1 twice, is
    // refused.
    if (listed != inFile)
        return check.Fail("метаданные описывают другой блок: другие каналы или диапазоны");
    return true;
}

}  // namespace

// A value that is not finite or makes no sense stays empty, that is, unknown. A delay of 0 is kept
// but a rate of 0 is not: written out, it would make ParseDataMeta refuse the whole file.
DataFileMeta MetaOfParameters(const ADC_PARS_QARN &readBack) {
    DataFileMeta meta;
    if (std::isfinite(readBack.KadrRate) && readBack.KadrRate > 0.0)
        meta.frameRateKhz = readBack.KadrRate;
    if (std::isfinite(readBack.AdcRate) && readBack.AdcRate > 0.0)
        meta.adcRateKhz = readBack.AdcRate;
    if (std::isfinite(readBack.InterKadrDelay) && readBack.InterKadrDelay >= 0.0)
        meta.interFrameDelayMs = readBack.InterKadrDelay;
    StartConditionMeta &s = meta.start;
    switch (readBack.InputMode) {
        case 0:
            s.mode = StartMode::kNone;
            break;
        case 1:
            s.mode = StartMode::kDigital;
            // In this mode the threshold field carries the line mask in its low eight bits, and
            // the channel field tells the level, 0 for high.
            s.ttlMask = readBack.SynchroAdPorog & 0xFF;
            s.ttlHigh = readBack.SynchroAdChannel == 0;
            break;
        case 3:
            s.mode = StartMode::kAnalog;
            // The channel field packs two values: the channel in bits 0..2 and the range index in
            // bits 6..7. For example, 0x85 gives channel 5 and range index 2.
            s.channel = readBack.SynchroAdChannel & 7;
            s.rangeIndex = (readBack.SynchroAdChannel >> 6) & 3;
            s.thresholdCode = readBack.SynchroAdPorog;
            s.crossing = readBack.SynchroAdType == 1;
            s.upward = readBack.SynchroAdMode == 1;
            break;
        // For other input modes the start condition keeps its defaults; the rates and the delay
        // above are still returned.
        default:
            break;
    }
    return meta;
}

std::string DataMetaPath(std::string_view dataPath) {
    // The suffix is added to the full name, not put in place of the extension: run.dat gives
    // run.dat.json, so run.dat and run.bin would not share one metadata file.
    return std::string(dataPath) + ".json";
}

// Time 0 gives 1970-01-01T00:00:00Z. A time that cannot be converted gives an empty string, which
// EncodeDataMeta writes as null when it is used as acquiredAt.
std::string UtcTimestamp(std::time_t when) {
    std::tm parts{};
    if (gmtime_r(&when, &parts) == nullptr) return {};
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) return {};
    return text;
}

std::string EncodeDataMeta(const DataFileMeta &meta, const DataBlockHeader &header,
                           std::string_view dataFileName) {
    std::string out = "{\n";
    Line(out, "format");
    AppendJsonString(out, kDataMetaFormat);
    out += ",\n";
    Line(out, "format_version");
    out += std::to_string(kDataMetaVersion) + ",\n";
    Line(out, "data_file");
    AppendJsonString(out, dataFileName);
    out += ",\n";
    Line(out, "points");
    out += std::to_string(header.points) + ",\n";
    Line(out, "channels");
    out += "[";
    // Counts the channels listed so far, not channel numbers: it places the commas and gives each
    // channel its position in the frame.
    int entry = 0;
    for (int j = 0; j < 8; ++j) {
        if (header.channelOn[j] == 0) continue;
        const int range = header.gain[j] & 3;
        out += entry == 0 ? "\n" : ",\n";
        out += "    {\"channel\": " + std::to_string(j) +
               ", \"range_index\": " + std::to_string(range) + ", \"range_volts\": ";
        AppendJsonNumber(out, qarn::kRangeVolts[static_cast<std::size_t>(range)]);
        // A multiplexed frame converts its entries one ADC period apart.
        out += ", \"delay_in_frame_us\": ";
        // A rate in kHz makes the period 1000 / rate microseconds. At 100 kHz, channels 0, 2 and 5
        // get delays of 0, 10 and 20. Without a known ADC rate the delay is null.
        if (meta.adcRateKhz)
            AppendJsonNumber(out, entry * 1000.0 / *meta.adcRateKhz);
        else
            out += "null";
        out += "}";
        ++entry;
    }
    out += entry == 0 ? "],\n" : "\n  ],\n";
    Line(out, "frame_rate_khz");
    OptionalNumber(out, meta.frameRateKhz);
    out += ",\n";
    Line(out, "adc_rate_khz");
    OptionalNumber(out, meta.adcRateKhz);
    out += ",\n";
    Line(out, "inter_frame_delay_ms");
    OptionalNumber(out, meta.interFrameDelayMs);
    out += ",\n";
    Line(out, "module");
    OptionalText(out, meta.module);
    out += ",\n";
    Line(out, "start_condition");
    EncodeStart(out, meta.start);
    out += ",\n";
    Line(out, "acquired_at");
    OptionalText(out, meta.acquiredAt);
    out += ",\n";
    // The last member has no comma after it, as JSON allows none there. A member added after this
    // one must bring the comma along.
    Line(out, "program");
    OptionalText(out, meta.program);
    out += "\n}\n";
    return out;
}

// Two steps set the reason directly, the JSON parser and the format test; later ones collect it in
// check. The caller's meta is assigned only at the very end, so a refusal leaves it unchanged.
bool ParseDataMeta(std::string_view text, const DataBlockHeader &header, DataFileMeta &meta,
                   std::string &why) {
    JsonValue root;
    if (!ParseJson(text, root, why)) return false;
    Check check;
    std::string format;
    // Comes before the field checks, so that unrelated JSON is reported as a foreign file and not
    // as one with a bad field.
    if (root.type != JsonType::kObject || !TextMember(root, "format", format) ||
        format != kDataMetaFormat) {
        why = "это не файл метаданных данных qarn_test";
        return false;
    }
    const JsonValue *version = root.Find("format_version");
    int v = 0;
    DataFileMeta m;
    // Versions above kDataMetaVersion are accepted too. Members this code does not look up are
    // ignored, and ParseStart takes an unfamiliar mode as unknown.
    bool ok = version != nullptr && WholeNumber(*version, 1, 1.0e9, v);
    if (!ok) check.Field("format_version", "целое число от 1");
    // The chain stops at the first failure. SameBlock goes first, so a file about another block is
    // reported as such before its other values are judged.
    ok = ok && SameBlock(root, header, check) &&
         OptionalRate(root, "frame_rate_khz", 0.0, kHighestRateKhz, true, m.frameRateKhz, check) &&
         OptionalRate(root, "adc_rate_khz", 0.0, kHighestRateKhz, true, m.adcRateKhz, check) &&
         OptionalRate(root, "inter_frame_delay_ms", 0.0, kLongestDelayMs, false,
                      m.interFrameDelayMs, check) &&
         OptionalString(root, "module", m.module, check) &&
         ParseStart(root.Find("start_condition"), m.start, check) &&
         OptionalString(root, "acquired_at", m.acquiredAt, check) &&
         OptionalString(root, "program", m.program, check);
    // A frame holds at least one conversion: frames cannot come faster than conversions.
    if (ok && m.frameRateKhz && m.adcRateKhz && *m.frameRateKhz > *m.adcRateKhz * (1.0 + 1e-9))
        check.Fail("частота кадров больше частоты АЦП");
    // The rate comparison above records a reason without changing ok, so the reason decides here.
    // Its factor leaves room for rounding when the two rates are equal: at 100 kHz, 0.0001 Hz.
    if (!check.why.empty()) {
        why = check.why;
        return false;
    }
    meta = std::move(m);
    return true;
}

DataMetaRead ReadDataMetaFile(const char *dataPath, const DataBlockHeader &header,
                              DataFileMeta &meta, std::string &why) {
    const std::string path = DataMetaPath(dataPath);
    int error = 0;
    const int fd = OpenForReading(path.c_str(), &error);
    if (fd < 0) {
        // A missing file is a result of its own, with why left untouched; any other failure to
        // open is a refusal with a reason.
        if (error == ENOENT) return DataMetaRead::kAbsent;
        why = FileErrorText(error);
        return DataMetaRead::kRefused;
    }
    // One byte more than allowed tells a file that is too large.
    std::string text(kDataMetaMaxBytes + 1, '\0');
    const long long got = ReadUpTo(fd, text.data(), text.size(), &error);
    // Closed before the result is examined, so none of the returns below has to do it.
    CloseFile(fd);
    if (got < 0) {
        why = FileErrorText(error);
        return DataMetaRead::kRefused;
    }
    if (static_cast<std::size_t>(got) > kDataMetaMaxBytes) {
        why = "файл метаданных больше 64 КиБ";
        return DataMetaRead::kRefused;
    }
    // Cuts off the zero bytes left after a short read, which would otherwise reach the JSON parser
    // as part of the text.
    text.resize(static_cast<std::size_t>(got));
    return ParseDataMeta(text, header, meta, why) ? DataMetaRead::kRead : DataMetaRead::kRefused;
}

// On success *error is left as it was, so the caller must go by the returned value.
bool WriteDataMetaFile(const char *dataPath, const DataFileMeta &meta,
                       const DataBlockHeader &header, int *error) {
    const std::string data(dataPath);
    const std::size_t slash = data.rfind('/');
    // Only the name is recorded, so the entry stays right when both files move to another folder:
    // /data/run.dat is stored as run.dat.
    const std::string name = slash == std::string::npos ? data : data.substr(slash + 1);
    const std::string text = EncodeDataMeta(meta, header, name);
    AtomicFile file;
    // The path string lives only until this statement's call has returned; that is enough, because
    // AtomicFileOpen keeps its own copy of the target.
    if (!AtomicFileOpen(file, DataMetaPath(data).c_str())) {
        *error = file.error;
        return false;
    }
    AtomicFileWrite(file, text.data(), 1, text.size());
    if (!AtomicFileCommit(file)) {
        *error = file.error;
        return false;
    }
    return true;
}
