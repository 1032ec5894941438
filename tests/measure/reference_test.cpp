// The library against the numpy reference (reference.py beside this file): the same
// definitions written again, run over every record of the table below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "measure/measure.h"
#include "tests/measure/signals.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qarn::measure;
using measuretest::AmplitudeAt;
using measuretest::Component;
using measuretest::SineRecord;

// A finished record with the rate and scale handed to the measurement. RunReference puts name into
// a file name and, unescaped, into a JSON string, so it must stay plain letters and digits.
struct Case {
    std::string name;
    std::vector<double> x;
    double rateHz;
    Scale scale;
};

// The rate Sine gives each record. A recipe that needs another must set it twice, in the
// SineRecord and in its table row, because the row is what the measurement is told.
constexpr double kRate = 100000.0;

// The seed also sets the starting phase, so records without noise still start at different points:
// seed 19 gives 1.9 rad. Callers overwrite fields of the result for anything beyond a plain tone.
SineRecord Sine(int n, double frequencyHz, double dbfs, unsigned seed) {
    SineRecord s;
    s.n = n;
    s.rateHz = kRate;
    s.frequencyHz = frequencyHz;
    s.amplitude = AmplitudeAt(dbfs);
    s.phase = 0.1 * seed;
    s.seed = seed;
    return s;
}

// A converter with a few wide and narrow codes and two missing ones.
std::vector<double> UnevenEdges() {
    std::vector<double> e = measuretest::IdealEdges();
    // Takes a code and returns its lower edge by reference, so the lines below change e itself.
    // The edges must stay in ascending order, since Convert searches them by bisection.
    auto edge = [&](int code) -> double & { return e[code - kCodeMin - 1]; };
    // The edge moves from -700.5 to -700.2: code -701 becomes 1.3 wide and -700 shrinks to 0.7.
    edge(-700) += 0.3;  // code -701 wider, -700 narrower
    // From 11.5 down to 11.05, which leaves code 11 a width of 0.55 and code 12 one of 1.45.
    edge(12) -= 0.45;
    // Both edges now sit at 513.5. A value passing them passes two at once, so the output jumps
    // from 512 to 514, and 512 becomes two codes wide.
    edge(513) = edge(514);  // code 513 missing
    edge(1500) = edge(1501);
    return e;
}

// A record yet to be made. make is a plain function pointer, so the lambdas in the table can't
// capture anything. rateHz and scale describe what make returns; nothing checks that they match
// it.
struct CaseRecipe {
    const char *name;
    std::vector<double> (*make)();
    double rateHz = kRate;
    Scale scale = {};
};

// The records are made only when a test runs, never when the tests are listed.
const CaseRecipe kCases[] = {
    {"IdealCoherent", [] { return MakeSine(Sine(4096, kRate * 67 / 4096, -0.5, 1)); }},
    {"IdealNonCoherent", [] { return MakeSine(Sine(10000, 4142.1356, -0.5, 2)); }},
    // Within 1e-8 of rate / 81: the quantisation error repeats and turns into harmonics.
    {"NearSimpleFraction", [] { return MakeSine(Sine(10000, 1234.567, -0.5, 19)); }},
    {"Harmonics",
     [] {
         // Component levels are relative to the tone. At -1 dBFS the tone has a peak of about 1825
         // codes, so the third harmonic at -70 dB is only 0.58 of a code, yet still has to be
         // measured alike by both sides.
         SineRecord s = Sine(8192, 3141.59, -1.0, 3);
         s.components = {{2, -80, 0.3}, {3, -70, 1.1}, {5, -85, 2.0}};
         return MakeSine(s);
     }},
    {"FoldedHarmonics",
     [] {
         // The 5th and 6th harmonics of 11.3 kHz at 100 kHz fold back below 50 kHz.
         SineRecord s = Sine(16384, 11300.0, -3.0, 4);
         // The fifth lands at 100 - 56.5 = 43.5 kHz and the sixth at 100 - 67.8 = 32.2 kHz, while
         // the fourth stays at 45.2 kHz. Their order in the spectrum is thus not their harmonic
         // order.
         s.components = {{4, -75, 0.0}, {5, -78, 0.5}, {6, -82, 1.5}};
         return MakeSine(s);
     }},
    {"WhiteNoiseOddLength",
     [] {
         SineRecord s = Sine(5001, 2718.28, -6.0, 5);
         // Ten times the 0.29 code rms of ideal rounding, so this noise and not the quantisation
         // sets the SNR, near 48 dB.
         s.noiseRms = 3.0;
         return MakeSine(s);
     }},
    {"VoltsOnRange1V6",
     [] {
         SineRecord s = Sine(16384, 17777.0, 0.0, 6);
         // Must equal the 400000.0 in this row's rateHz; otherwise all frequencies would be scaled
         // wrongly.
         s.rateHz = 400000.0;
         // 1280 codes, which ToVolts turns back into 1280 * 1.6 / 2048 = 1 V.
         s.amplitude = 1.0 / 1.6 * kFullScaleCodes;  // 1 V on the 1.6 V range
         s.noiseRms = 0.7;
         // Volts come after rounding, so the samples are still whole steps, here of 1.6 / 2048 V.
         return measuretest::ToVolts(MakeSine(s), 1.6);
     },
     400000.0, Scale{1.6, Unit::kVolts}},
    {"NonHarmonicSpur",
     [] {
         SineRecord s = Sine(8192, 4321.0, -2.0, 7);
         // The spur falls at 1.37 * 4321 = 5919.77 Hz, between the tone and its second harmonic.
         s.components = {{1.37, -75, 0.2}};
         s.noiseRms = 0.3;
         return MakeSine(s);
     }},
    {"SmallTone",
     [] {
         // A peak of about 20 codes, so noise of half a code weighs far more than on the large
         // tones.
         SineRecord s = Sine(4096, 987.0, -40.0, 8);
         s.noiseRms = 0.5;
         return MakeSine(s);
     }},
    {"UnevenCodesOverdriven",
     [] {
         // Overdriven a little, as the code-density test wants it.
         const int n = 1 << 18;
         // 10007 is odd and n a power of two, so the whole number of cycles shares no factor with
         // the length and no sample repeats a phase.
         SineRecord s = Sine(n, kRate * 10007 / n, 0.0, 9);
         // With the offset the sine runs from -2096.7 to 2103.3, past the end codes on both sides.
         s.amplitude = 2100.0;
         s.offset = 3.3;
         // Convert has to see the unrounded sine. Rounded first, a value of 11.3 would become 11
         // and fall below the moved edge at 11.05, so the uneven widths would vanish from the
         // record.
         s.quantise = false;
         return measuretest::Convert(MakeSine(s), UnevenEdges());
     }},
    {"UnevenCodesNonCoherent",
     [] {
         // 3422.6 cycles, not a whole number. The peak of about 1978 codes stays clear of the end
         // codes, unlike the overdriven case above.
         SineRecord s = Sine(200000, 1711.3, -0.3, 10);
         s.quantise = false;
         s.noiseRms = 0.2;
         return measuretest::Convert(MakeSine(s), UnevenEdges());
     }},
    {"Clipped",
     [] {
         SineRecord s = Sine(8192, 2222.2, 0.0, 11);
         // quantise stays on, so MakeSine cuts the peaks flat at the end codes.
         s.amplitude = 2600.0;
         return MakeSine(s);
     }},
    {"DcOnly", [] { return std::vector<double>(4096, 123.0); }},
    {"TooShort", [] { return MakeSine(Sine(100, 5000.0, -1.0, 12)); }},
    {"NoiseOnly",
     [] {
         // -200 dBFS is about 2e-7 of a code, which leaves the noise and the offset as the whole
         // record.
         SineRecord s = Sine(4096, 1000.0, -200.0, 13);
         s.offset = 10.0;
         s.noiseRms = 5.0;
         return MakeSine(s);
     }},
    {"ToneNearDc", [] { return MakeSine(Sine(4096, kRate * 5.3 / 4096, -1.0, 14)); }},
    {"ToneNearNyquist", [] { return MakeSine(Sine(4096, kRate * 2044.2 / 4096, -1.0, 15)); }},
    {"FewPhases",
     [] {
         // An eighth of the rate: the sine visits eight phases only.
         return MakeSine(Sine(65536, kRate / 8.0, -0.2, 16));
     }},
    {"SomePhases",
     [] {
         // 1001 cycles in every 12007 samples: the record sweeps 12007 phases, enough for a
         // result, too few for its length.
         SineRecord s = Sine(100000, kRate * 1001 / 12007, 0.0, 18);
         // Replaces the full-scale amplitude, so clipping can't be the reason for whatever this
         // record reports.
         s.amplitude = 1000.0;
         return MakeSine(s);
     }},
    {"NotFinite",
     [] {
         std::vector<double> x = MakeSine(Sine(4096, 1000.0, -1.0, 17));
         // Set after MakeSine, so it reaches both implementations as it is; the binary file keeps
         // it too.
         x[77] = std::nan("");
         return x;
     }},
};
constexpr int kCaseCount = sizeof kCases / sizeof kCases[0];

using Table = std::map<std::string, std::map<std::string, std::string>>;

// Runs the reference over the cases in one python process.
Table RunReference(const std::vector<Case> &cases) {
    testsupport::TempDir dir;
    std::ostringstream manifest;
    manifest << "[";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const std::string file = dir.file(c.name + ".f64");
        // Raw doubles without a header, so no digit is lost on the way. The stream is a temporary
        // that closes at the end of this statement, and so the file is complete before python
        // starts.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char *>(c.x.data()),
                   static_cast<std::streamsize>(c.x.size() * sizeof(double)));
        char line[512];
        // 17 significant digits bring a double back exactly, so both sides work with the same rate
        // and range.
        std::snprintf(line, sizeof line,
                      "%s{\"name\": \"%s\", \"file\": \"%s\", \"rate\": %.17g, \"range\": %.17g, "
                      "\"unit\": \"%s\"}",
                      i ? ", " : "", c.name.c_str(), file.c_str(), c.rateHz, c.scale.rangeVolts,
                      c.scale.unit == Unit::kVolts ? "volts" : "codes");
        manifest << line;
    }
    manifest << "]";
    std::ofstream(dir.file("manifest.json")) << manifest.str();

    const std::string out = dir.file("out.txt");
    const std::string command = std::string(QARN_PYTHON) + " " + QARN_MEASURE_REFERENCE + " " +
                                dir.file("manifest.json") + " > " + out;
    // Waits for the process to end, so the output can be read straight afterwards.
    const int status = std::system(command.c_str());
    // An ASSERT can't be used in a function that returns a value. After a failure the table may be
    // empty, which SameVerdicts then reports.
    EXPECT_EQ(status, 0) << command;
    Table table;
    // The output is read as triples split at white space, so a value must be one word without
    // gaps. Lists are therefore joined by commas, and an empty one is written as "-".
    std::ifstream in(out);
    std::string name, key, value;
    while (in >> name >> key >> value) table[name][key] = value;
    return table;
}

// One case as seen by both sides. reference maps the keys the script printed to their unparsed
// text.
struct Result {
    Case record;
    Measurement ours;
    std::map<std::string, std::string> reference;
};

// Each test process (one per test under ctest) makes and measures only the records of
// its own tests, and runs the reference on them alone.
const Result &ResultFor(int index) {
    // Kept for the whole process, so tests on the same case share one measurement and one run of
    // python. A map never moves its entries, so the references handed out stay valid as others are
    // added.
    static std::map<int, Result> done;
    const auto it = done.find(index);
    if (it != done.end()) return it->second;
    const CaseRecipe &recipe = kCases[index];
    Result r;
    r.record = Case{recipe.name, recipe.make(), recipe.rateHz, recipe.scale};
    const Case &c = r.record;
    r.ours = MeasureRecord(c.x.data(), static_cast<int>(c.x.size()), c.rateHz, c.scale);
    // If the script printed nothing for this name, the lookup yields an empty map instead of
    // failing.
    r.reference = RunReference({c})[c.name];
    return done.emplace(index, std::move(r)).first->second;
}

// How two values of a kind may differ.
enum class Kind { kDb, kRatio, kHz, kLsb, kBits, kRad };

// Pairs a key in the reference's output with the figure it answers to. The key's ending matters as
// well: ExpectClose takes "_v" to mean volts.
struct FigureKey {
    std::string key;
    Kind kind;
    std::function<Figure(const Measurement &)> get;
};

// A figure missing from this list is compared nowhere in FiguresAgree. The frequency uncertainty
// is held to a ratio and not to kHz, whose bound is a fraction of a bin and says nothing about a
// value that is itself tiny.
std::vector<FigureKey> FigureKeys() {
    std::vector<FigureKey> k = {
        {"peak_hz", Kind::kHz, [](auto &m) { return m.spectrum.peakFrequencyHz; }},
        {"freq_hz", Kind::kHz, [](auto &m) { return m.spectrum.frequencyHz; }},
        {"amp", Kind::kRatio, [](auto &m) { return m.spectrum.amplitude; }},
        {"amp_v", Kind::kRatio, [](auto &m) { return m.spectrum.amplitudeVolts; }},
        {"amp_dbfs", Kind::kDb, [](auto &m) { return m.spectrum.amplitudeDbfs; }},
        {"offset", Kind::kLsb, [](auto &m) { return m.spectrum.offset; }},
        {"offset_v", Kind::kLsb, [](auto &m) { return m.spectrum.offsetVolts; }},
        {"sinad", Kind::kDb, [](auto &m) { return m.spectrum.sinadDb; }},
        {"snr", Kind::kDb, [](auto &m) { return m.spectrum.snrDb; }},
        {"thd", Kind::kDb, [](auto &m) { return m.spectrum.thdDb; }},
        {"sfdr_dbc", Kind::kDb, [](auto &m) { return m.spectrum.sfdrDbc; }},
        {"sfdr_dbfs", Kind::kDb, [](auto &m) { return m.spectrum.sfdrDbfs; }},
        {"spur_hz", Kind::kHz, [](auto &m) { return m.spectrum.spurFrequencyHz; }},
        {"enob", Kind::kBits, [](auto &m) { return m.spectrum.enob; }},
        {"enob_fs", Kind::kBits, [](auto &m) { return m.spectrum.enobFullScale; }},
        {"floor_dbfs", Kind::kDb, [](auto &m) { return m.spectrum.noiseFloorDbfs; }},
        {"nsd", Kind::kDb, [](auto &m) { return m.spectrum.noiseDensityDbfsPerHz; }},
        {"fit_freq_hz", Kind::kHz, [](auto &m) { return m.fit.frequencyHz; }},
        {"fit_freq_u_hz", Kind::kRatio, [](auto &m) { return m.fit.frequencyUncertaintyHz; }},
        {"fit_amp", Kind::kRatio, [](auto &m) { return m.fit.amplitude; }},
        {"fit_amp_v", Kind::kRatio, [](auto &m) { return m.fit.amplitudeVolts; }},
        {"fit_phase", Kind::kRad, [](auto &m) { return m.fit.phaseRad; }},
        {"fit_offset", Kind::kLsb, [](auto &m) { return m.fit.offset; }},
        {"fit_offset_v", Kind::kLsb, [](auto &m) { return m.fit.offsetVolts; }},
        {"fit_rms", Kind::kRatio, [](auto &m) { return m.fit.residualRms; }},
        {"fit_rms_v", Kind::kRatio, [](auto &m) { return m.fit.residualRmsVolts; }},
        {"fit_sinad", Kind::kDb, [](auto &m) { return m.fit.sinadDb; }},
        {"fit_enob", Kind::kBits, [](auto &m) { return m.fit.enob; }},
        {"dnl_max", Kind::kLsb, [](auto &m) { return m.codeDensity.dnlMax.value; }},
        {"dnl_min", Kind::kLsb, [](auto &m) { return m.codeDensity.dnlMin.value; }},
        {"inl_max", Kind::kLsb, [](auto &m) { return m.codeDensity.inlMax.value; }},
        {"inl_min", Kind::kLsb, [](auto &m) { return m.codeDensity.inlMin.value; }},
    };
    for (int j = 0; j < kHarmonicCount; ++j) {
        const std::string h = "hd" + std::to_string(j + kFirstHarmonic);
        // j is captured by value because the function is called long after the loop has ended.
        k.push_back({h, Kind::kDb, [j](auto &m) { return m.spectrum.harmonics[j].levelDbc; }});
        k.push_back(
            {h + "_hz", Kind::kHz, [j](auto &m) { return m.spectrum.harmonics[j].frequencyHz; }});
    }
    return k;
}

// Asked for: 0.05 dB for every figure in decibels or as a ratio, 0.01 LSB for DNL, INL
// and offsets. The two implementations of one definition agree to about 1e-8, so the
// bounds here are fifty times tighter, enough to catch a changed weight or band:
// 0.001 dB, 0.0002 LSB, 0.0002 bit, 1e-6 bin for frequencies, 1e-6 rad for the phase.
void ExpectClose(Kind kind, double ours, double theirs, const Case &c, const std::string &key) {
    const double lsb = Lsb(c.scale);
    const double volts = key.ends_with("_v") ? VoltsPerUnit(c.scale) : 1.0;
    switch (kind) {
        case Kind::kDb:
            EXPECT_NEAR(ours, theirs, 0.001) << key;
            break;
        case Kind::kRatio:
            // 0.001 dB is a ratio of about 1.000115. Values of opposite sign give a NaN, which
            // EXPECT_NEAR counts as a failure.
            EXPECT_NEAR(20.0 * std::log10(ours / theirs), 0.0, 0.001)
                << key << " " << ours << " " << theirs;
            break;
        case Kind::kHz:
            // rateHz / size is one bin: 24.4 Hz for 4096 samples at 100 kHz, so the bound there is
            // about 2.4e-5 Hz.
            EXPECT_NEAR(ours, theirs, 1e-6 * c.rateHz / c.x.size()) << key;
            break;
        case Kind::kLsb:
            EXPECT_NEAR(ours, theirs, 0.0002 * lsb * volts) << key;
            break;
        case Kind::kBits:
            EXPECT_NEAR(ours, theirs, 0.0002) << key;
            break;
        case Kind::kRad:
            // The remainder takes out whole turns. Phases of 3.1415926 and -3.1415926 differ by
            // nearly 2 pi but describe the same angle, and come out about 1e-7 apart.
            EXPECT_NEAR(std::remainder(ours - theirs, 2.0 * std::numbers::pi), 0.0, 1e-6) << key;
            break;
    }
}

// Reads a list as the reference prints it: "513,1500" gives two numbers and "-" gives none.
std::vector<double> Numbers(const std::string &list) {
    std::vector<double> v;
    if (list == "-") return v;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) v.push_back(std::stod(item));
    return v;
}

// The parameter is an index into kCases and not the record, so listing the tests costs nothing.
// Whichever accessor is called first makes ResultFor do the work; later calls find it stored.
class AgainstReference : public ::testing::TestWithParam<int> {
  protected:
    const Case &Record() const { return ResultFor(GetParam()).record; }
    const Measurement &Ours() const { return ResultFor(GetParam()).ours; }
    const std::map<std::string, std::string> &Theirs() const {
        return ResultFor(GetParam()).reference;
    }
    // The reference's entry for key, or "" when it has none.
    std::string Entry(const std::string &key) const {
        const auto it = Theirs().find(key);
        return it == Theirs().end() ? "" : it->second;
    }
};

TEST_P(AgainstReference, SameVerdicts) {
    // Without this stop, a failed run of the script would show up as a string of misleading
    // mismatches.
    ASSERT_FALSE(Theirs().empty()) << "the reference said nothing about " << Record().name;
    EXPECT_EQ(ReasonCode(Ours().spectrum.status), Entry("status"));
    EXPECT_EQ(ReasonCode(Ours().fit.status), Entry("fit_status"));
    EXPECT_EQ(ReasonCode(Ours().codeDensity.status), Entry("cd_status"));
    // The warning qualifies a result, so it is compared only where there is one.
    if (Ours().codeDensity.status == Reason::kNone) {
        EXPECT_EQ(ReasonCode(Ours().codeDensity.warning), Entry("cd_warning"));
    }
}

TEST_P(AgainstReference, FiguresAgree) {
    for (const FigureKey &k : FigureKeys()) {
        const Figure f = k.get(Ours());
        const std::string theirs = Entry(k.key);
        // A leading "!" marks a figure the reference refuses, followed by the reason code. With no
        // entry at all, the library only has to have no value; its reason is not compared.
        if (theirs.empty() || theirs[0] == '!') {
            EXPECT_FALSE(f.valid()) << k.key << " = " << f.value << ", the reference has none";
            if (!theirs.empty()) {
                EXPECT_EQ(ReasonCode(f.reason), theirs.substr(1)) << k.key;
            }
            continue;
        }
        ASSERT_TRUE(f.valid()) << k.key << ": " << ReasonCode(f.reason) << ", the reference has "
                               << theirs;
        ExpectClose(k.kind, f.value, std::stod(theirs), Record(), k.key);
    }
    if (Ours().spectrum.status == Reason::kNone) {
        // Compared as text: the reference prints this number as a float, so 3 has to become "3.0".
        EXPECT_EQ(std::to_string(Ours().spectrum.spurHarmonic) + ".0", Entry("spur_harmonic"));
    }
}

TEST_P(AgainstReference, CodeDensityAgrees) {
    const CodeDensity &d = Ours().codeDensity;
    // Not a gap in the checks: SameVerdicts already requires both sides to give the same status.
    if (d.status != Reason::kNone) return;
    EXPECT_EQ(d.firstCode, std::stod(Entry("cd_first")));
    EXPECT_EQ(d.lastCode, std::stod(Entry("cd_last")));
    const std::vector<double> dnl = Numbers(Entry("dnl"));
    const std::vector<double> inl = Numbers(Entry("inl"));
    // The sizes must match before the loop indexes both lists. Entry k of each belongs to code
    // firstCode + k.
    ASSERT_EQ(d.dnl.size(), dnl.size());
    ASSERT_EQ(d.inl.size(), inl.size());
    for (std::size_t k = 0; k < dnl.size(); ++k) {
        // ASSERT stops at the first bad code, so one shifted list doesn't print thousands of
        // failures.
        ASSERT_NEAR(d.dnl[k], dnl[k], 0.0002) << "DNL of code " << d.firstCode + k;
        ASSERT_NEAR(d.inl[k], inl[k], 0.0002) << "INL of code " << d.firstCode + k;
    }
    std::vector<double> missing(d.missingCodes.begin(), d.missingCodes.end());
    EXPECT_EQ(missing, Numbers(Entry("missing")));
    // Codes of equal extremes may be picked differently; the values there must agree.
    for (const auto &[extreme, values] :
         {std::pair{&d.dnlMax, &dnl}, {&d.dnlMin, &dnl}, {&d.inlMax, &inl}, {&d.inlMin, &inl}})
        EXPECT_NEAR((*values)[extreme->code - d.firstCode], extreme->value.value, 0.0002);
}

// Names become part of the test names, where googletest allows letters, digits and underscores and
// no repeats.
std::string CaseName(const ::testing::TestParamInfo<int> &info) {
    return kCases[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(Records, AgainstReference, ::testing::Range(0, kCaseCount), CaseName);

}  // namespace
