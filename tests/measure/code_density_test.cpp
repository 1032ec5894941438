// The code-density test against converters whose code widths are known: each record is
// a noise-free sine over a prime number of cycles, so that it sweeps as many phases as
// it has samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "measure/code_density.h"
#include "measure/measure.h"
#include "tests/measure/signals.h"

namespace {

using namespace qarn::measure;
using measuretest::SineRecord;

constexpr double kRate = 100000.0;

// A change to one transition level: code `code` starts `shift` LSB later (its lower
// neighbour wider, itself narrower); `missing` makes it start where the next one does.
struct EdgeChange {
    int code;
    double shift;
    bool missing = false;
};

struct DensityCase {
    const char *name;
    std::vector<EdgeChange> changes;
    double amplitude;  // codes; above 2048 overdrives
    double offset;
};

void PrintTo(const DensityCase &c, std::ostream *os) {
    *os << c.name;
}

std::vector<double> Edges(const std::vector<EdgeChange> &changes) {
    std::vector<double> e = measuretest::IdealEdges();
    for (const EdgeChange &c : changes) {
        double &edge = e[c.code - kCodeMin - 1];
        edge = c.missing ? e[c.code - kCodeMin] : edge + c.shift;
    }
    return e;
}

std::vector<double> Record(const DensityCase &c, int n, int cycles) {
    SineRecord s;
    s.n = n;
    s.rateHz = kRate;
    s.frequencyHz = kRate * cycles / n;
    s.amplitude = c.amplitude;
    s.offset = c.offset;
    s.phase = 0.123;
    s.quantise = false;
    return measuretest::Convert(MakeSine(s), Edges(c.changes));
}

const DensityCase kCases[] = {
    {"Ideal", {}, 2100.0, 0.0},
    {"WideAndNarrow", {{-700, 0.3}, {12, -0.45}, {1000, 0.2}, {1001, 0.2}}, 2100.0, 0.0},
    {"MissingCodes", {{513, 0.0, true}, {-1500, 0.0, true}, {-1497, 0.25}}, 2100.0, 0.0},
    {"NotOverdriven", {{-300, 0.35}, {301, 0.0, true}}, 1500.0, 37.4},
    {"Bowed",
     [] {
         // Half an LSB of INL in a smooth bow: every width a little off.
         std::vector<EdgeChange> v;
         for (int k = -1500; k <= 1500; ++k)
             v.push_back({k, 0.5 * (1.0 - (k / 1500.0) * (k / 1500.0))});
         return v;
     }(),
     1800.0, 0.0},
};

class CodeWidths : public ::testing::TestWithParam<DensityCase> {};

// DNL against the widths the converter was built with, each over the average of the
// measured codes (the test knows no absolute gain); INL is then their running sum.
TEST_P(CodeWidths, MeasuredWithinTwentiethOfAnLsb) {
    const DensityCase &c = GetParam();
    const int n = 1 << 19;
    const std::vector<double> x = Record(c, n, 8191);
    const CodeDensity d = MeasureCodeDensity(x.data(), n, {}, 8191.0 / n);
    ASSERT_EQ(d.status, Reason::kNone) << ReasonCode(d.status);
    EXPECT_EQ(d.warning, Reason::kNone);

    const std::vector<double> e = Edges(c.changes);
    auto lower = [&](int code) { return e[code - kCodeMin - 1]; };
    const int top = static_cast<int>(std::floor(c.offset + c.amplitude)) + 1;
    const int bottom = static_cast<int>(std::ceil(c.offset - c.amplitude)) - 1;
    const int first = std::max(kCodeMin + 1, bottom);
    const int last = std::min(kCodeMax - 1, top);
    // The measured codes are those wholly inside the sine's swing.
    ASSERT_GE(d.firstCode, first);
    ASSERT_LE(d.lastCode, last);
    ASSERT_LE(d.firstCode, first + 2);
    ASSERT_GE(d.lastCode, last - 2);
    const double mean =
        (lower(d.lastCode + 1) - lower(d.firstCode)) / (d.lastCode - d.firstCode + 1);
    double inl = 0.0;
    for (int code = d.firstCode; code <= d.lastCode; ++code) {
        const double dnl = (lower(code + 1) - lower(code)) / mean - 1.0;
        inl += dnl;
        ASSERT_NEAR(d.dnl[code - d.firstCode], dnl, 0.05) << "code " << code;
        ASSERT_NEAR(d.inl[code - d.firstCode], inl, 0.05) << "code " << code;
    }

    std::vector<int> missing;
    for (const EdgeChange &ch : c.changes)
        if (ch.missing) missing.push_back(ch.code);
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(d.missingCodes, missing);
    for (int code : missing) EXPECT_DOUBLE_EQ(d.dnl[code - d.firstCode], -1.0);
}

INSTANTIATE_TEST_SUITE_P(Converters, CodeWidths, ::testing::ValuesIn(kCases),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(CodeDensity, ExtremesAreTheLargestCodes) {
    const DensityCase c = kCases[1];
    const int n = 1 << 19;
    const std::vector<double> x = Record(c, n, 8191);
    const CodeDensity d = MeasureCodeDensity(x.data(), n, {}, 8191.0 / n);
    ASSERT_EQ(d.status, Reason::kNone);
    // Code 12 starts 0.45 LSB early: it is 1.45 LSB wide, code 11 below it 0.55.
    EXPECT_EQ(d.dnlMax.code, 12);
    EXPECT_NEAR(d.dnlMax.value.value, 0.45, 0.05);
    EXPECT_EQ(d.dnlMin.code, 11);
    EXPECT_NEAR(d.dnlMin.value.value, -0.45, 0.05);
    EXPECT_EQ(*std::max_element(d.inl.begin(), d.inl.end()), d.inlMax.value.value);
    EXPECT_EQ(*std::min_element(d.inl.begin(), d.inl.end()), d.inlMin.value.value);
}

TEST(CodeDensity, VoltsGiveTheSameCodes) {
    const int n = 1 << 18;
    const std::vector<double> codes = Record(kCases[2], n, 4093);
    const CodeDensity c = MeasureCodeDensity(codes.data(), n, {}, 0.0);
    const std::vector<double> volts = measuretest::ToVolts(codes, 0.16);
    const CodeDensity v = MeasureCodeDensity(volts.data(), n, Scale{0.16, Unit::kVolts}, 0.0);
    ASSERT_EQ(v.status, Reason::kNone);
    EXPECT_EQ(v.hits, c.hits);
    EXPECT_EQ(v.dnl, c.dnl);
    EXPECT_EQ(v.missingCodes, c.missingCodes);
}

// A tone at a simple fraction of the rate comes back to the same few phases: with eight
// of them whole codes are stepped over and the test gives nothing; with 12,007 phases in
// 100,000 samples it still works, but warns that a prime number of cycles would do better.
TEST(CodeDensity, FewPhasesAreCaught) {
    SineRecord s;
    s.n = 100000;
    s.rateHz = kRate;
    s.amplitude = 1000.0;
    s.phase = 0.3;
    s.frequencyHz = kRate / 8.0;
    std::vector<double> x = MakeSine(s);
    EXPECT_EQ(MeasureCodeDensity(x.data(), s.n, {}, 1.0 / 8.0).status, Reason::kFewPhases);
    EXPECT_EQ(MeasureRecord(x.data(), s.n, kRate, {}).codeDensity.status, Reason::kFewPhases);

    s.frequencyHz = kRate * 1001.0 / 12007.0;
    x = MakeSine(s);
    const CodeDensity d = MeasureCodeDensity(x.data(), s.n, {}, 1001.0 / 12007.0);
    EXPECT_EQ(d.status, Reason::kNone);
    EXPECT_EQ(d.warning, Reason::kFewPhases);
    EXPECT_EQ(MeasureRecord(x.data(), s.n, kRate, {}).codeDensity.warning, Reason::kFewPhases);

    s.frequencyHz = kRate * 1009.0 / s.n;  // prime, and prime to the length
    x = MakeSine(s);
    EXPECT_EQ(MeasureRecord(x.data(), s.n, kRate, {}).codeDensity.warning, Reason::kNone);
}

TEST(CodeDensity, RefusesWhatIsNoTest) {
    SineRecord s;
    s.n = 20000;
    s.rateHz = kRate;
    s.frequencyHz = kRate * 997.0 / s.n;
    s.amplitude = 2.0;  // five codes, three of them measured
    std::vector<double> x = MakeSine(s);
    EXPECT_EQ(MeasureCodeDensity(x.data(), s.n, {}, 0.0).status, Reason::kFewCodes);

    s.amplitude = 2000.0;  // 4001 codes want 64,000 samples
    x = MakeSine(s);
    EXPECT_EQ(MeasureCodeDensity(x.data(), s.n, {}, 0.0).status, Reason::kTooShort);

    const std::vector<double> flat(50000, -3.0);
    EXPECT_EQ(MeasureCodeDensity(flat.data(), 50000, {}, 0.0).status, Reason::kDcOnly);
    EXPECT_EQ(MeasureCodeDensity(nullptr, 50000, {}, 0.0).status, Reason::kBadArgument);
    EXPECT_EQ(MeasureCodeDensity(flat.data(), 50000, {}, 0.5).status, Reason::kBadArgument);
}

}  // namespace
