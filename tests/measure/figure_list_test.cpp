// The measurement table: names scripts can rely on, values in the unit each row names,
// and no more digits than a value deserves.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "measure/figure_list.h"
#include "measure/precision.h"
#include "tests/measure/signals.h"

namespace {

using namespace qarn::measure;

// Measures synthetic sines with MeasureRecord and reads the results through the rows of the figure
// table, looked up by name, to check values, decimals, attached codes and group states. The Scale
// a record was measured with must also go to ValueOf and DecimalsOf, because rows use it to
// convert to their own unit. Where only a status or a code matters, the tests fill in a
// Measurement by hand.
Measurement Measured(const measuretest::SineRecord &r, const std::vector<double> &x, Scale s) {
    return MeasureRecord(x.data(), static_cast<int>(x.size()), r.rateHz, s);
}

// An unknown name fails the test and gives 0. An invalid figure fails it too, with its reason, but
// its value is still returned. ASSERT cannot be used here, since it returns without a value.
double ValueOf(const char *code, const Measurement &m, const Scale &s) {
    const FigureRow *row = FindFigureRow(code);
    EXPECT_NE(row, nullptr) << code;
    if (row == nullptr) return 0;
    const Figure f = row->value(m, s);
    EXPECT_TRUE(f.valid()) << code << ": " << ReasonCode(f.reason);
    return f.value;
}

// The name must be in the table: the row is used without a check.
int DecimalsOf(const char *code, const Measurement &m, const Scale &s) {
    return FindFigureRow(code)->decimals(m, s);
}

// Names go into JSON members and limits files: unique, and plain.
TEST(FigureList, NamesAreUniqueAndPlain) {
    std::set<std::string> seen;
    for (const FigureRow &row : FigureRows()) {
        // insert reports false in `second` when the name was already there.
        EXPECT_TRUE(seen.insert(row.code).second) << row.code;
        for (const char *c = row.code; *c != '\0'; ++c)
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(*c)) ||
                        std::isdigit(static_cast<unsigned char>(*c)) || *c == '_')
                << row.code;
        // Compares addresses: the lookup must hand out the table's own row, not an equal copy.
        EXPECT_EQ(FindFigureRow(row.code), &row);
    }
    // The start of "sinad_db" is not enough; the whole name has to match.
    EXPECT_EQ(FindFigureRow("sinad"), nullptr);
}

// The same sine given in codes and in volts reads the same in every LSB and volt row.
TEST(FigureList, LsbAndVoltRowsDoNotDependOnTheRecordsUnit) {
    measuretest::SineRecord r;
    r.n = 16384;
    r.frequencyHz = 1234.5678;
    r.amplitude = 1500;
    r.offset = 12.3;
    const std::vector<double> codes = measuretest::MakeSine(r);
    const Scale inCodes{1.6, Unit::kCodes};
    const Scale inVolts{1.6, Unit::kVolts};
    const Measurement a = Measured(r, codes, inCodes);
    const Measurement b = Measured(r, measuretest::ToVolts(codes, 1.6), inVolts);
    for (const char *code : {"amplitude_lsb", "offset_lsb", "fit_residual_rms_lsb",
                             "amplitude_volts", "offset_volts", "fit_amplitude_volts"})
        EXPECT_NEAR(ValueOf(code, a, inCodes), ValueOf(code, b, inVolts), 1e-6) << code;
    // Agreement alone would not show an error common to both units, so two values are checked
    // against the sine that was made.
    EXPECT_NEAR(ValueOf("amplitude_lsb", a, inCodes), 1500, 0.1);
    // An LSB is 1.6 V / 2048 = 0.78 mV, so 12.3 codes are about 9.61 mV, with 0.05 LSB, or 39 uV,
    // allowed.
    EXPECT_NEAR(ValueOf("offset_volts", a, inCodes), 12.3 * 1.6 / 2048, 0.05 * 1.6 / 2048);
}

struct DigitsCase {
    double rangeVolts;
    int n;
    double rateHz;
    const char *code;
    int decimals;
};

class FigureDigits : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(FigureDigits, FollowTheResolution) {
    const DigitsCase &c = GetParam();
    measuretest::SineRecord r;
    r.n = c.n;
    r.rateHz = c.rateHz;
    // The tone keeps its place relative to the rate: about 10948 Hz at 120 kHz, about 374 Hz at
    // 4096 Hz.
    r.frequencyHz = c.rateHz * 0.0912345;
    const Scale s{c.rangeVolts, Unit::kCodes};
    const std::vector<double> x = measuretest::MakeSine(r);
    EXPECT_EQ(DecimalsOf(c.code, Measured(r, x, s), s), c.decimals);
}

// A bin is rate / n: 120000 / 8192 gives 14.6 Hz and no decimals, 4096 / 8192 gives 0.5 Hz and
// one. An LSB is range / 2048, so the smaller range earns two more decimals in volts.
INSTANTIATE_TEST_SUITE_P(
    Table, FigureDigits,
    ::testing::Values(DigitsCase{5.0, 8192, 120000, "peak_frequency_hz", 0},  // 14.6 Hz bins
                      DigitsCase{5.0, 8192, 4096, "peak_frequency_hz", 1},    // 0.5 Hz bins
                      DigitsCase{5.0, 4096, 100000, "amplitude_volts", 4},    // 2.4 mV LSB
                      DigitsCase{0.16, 4096, 100000, "offset_volts", 6},      // 78 uV LSB
                      DigitsCase{5.0, 4096, 100000, "sinad_db", 2},
                      DigitsCase{5.0, 4096, 100000, "dnl_max_lsb", 3}));

// The fit knows the tone to a small part of a bin, and the tone rows show as much.
TEST(FigureList, TheToneShowsTheDigitsTheFitKnowsItTo) {
    measuretest::SineRecord r;
    r.n = 65536;
    r.frequencyHz = 2718.2818;
    const Scale s;
    const Measurement m = Measured(r, measuretest::MakeSine(r), s);
    ASSERT_TRUE(m.fit.frequencyUncertaintyHz.valid());
    const int decimals = DecimalsOf("frequency_hz", m, s);
    // The same rule that turns a bin width into decimals for the peak is given the fit's
    // uncertainty here; the smaller that is, the more decimals it yields.
    EXPECT_EQ(decimals, FrequencyDecimals(m.fit.frequencyUncertaintyHz.value));
    EXPECT_GT(decimals, DecimalsOf("peak_frequency_hz", m, s));
}

TEST(FigureList, ExtremesCarryTheirCodes) {
    const FigureRow *row = FindFigureRow("dnl_max_lsb");
    ASSERT_NE(row->atCode, nullptr);
    // Filled by hand: atCode reads the code without asking whether the measurement succeeded.
    Measurement m;
    m.codeDensity.dnlMax.code = 321;
    EXPECT_EQ(row->atCode(m), 321);
    // Rows that have no code to point at hold a null atCode, so test it before calling.
    EXPECT_EQ(FindFigureRow("sinad_db")->atCode, nullptr);
    const FigureRow *missing = FindFigureRow("missing_codes");
    // The list is empty here too, but the status decides: unmeasured is not the same as no missing
    // codes.
    EXPECT_EQ(missing->value(m, Scale{}).reason, Reason::kNotMeasured);
    m.codeDensity.status = Reason::kNone;
    m.codeDensity.missingCodes = {-5, 17};
    // The figure is the length of the list, not a code from it.
    EXPECT_EQ(missing->value(m, Scale{}).value, 2.0);
}

TEST(FigureList, GroupsReportWhatKeptThemAway) {
    Measurement m;  // nothing measured
    for (FigureGroup g : {FigureGroup::kSpectrum, FigureGroup::kFit, FigureGroup::kCodeDensity})
        EXPECT_EQ(GroupStatus(m, g), Reason::kNotMeasured);
    m.codeDensity.status = Reason::kNone;
    m.codeDensity.warning = Reason::kFewPhases;
    EXPECT_EQ(GroupWarning(m, FigureGroup::kCodeDensity), Reason::kFewPhases);
    // A warning stays with its own group.
    EXPECT_EQ(GroupWarning(m, FigureGroup::kSpectrum), Reason::kNone);
}

}  // namespace
