/*
 * Drives the save and load callbacks of the data block with queued dialog answers, then checks the
 * files, message boxes, status line, shared globals and drawn graph. A Block is a detached copy of
 * those globals: tests install one, run a callback and capture the globals again to compare.
 * Expected file images are packed here by hand, so the program's writer is not checked against
 * itself. The fixture loads the main panel and resets the shared state around a test, and two
 * parameterized fixtures built on it run tables of file layouts and of damaged files.
 */
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "acquisition/run_control.h"
#include "formats/atomic_file.h"
#include "platform/ui/ui.h"
#include "state/main_panel_controls.h"
#include "state/shared_state.h"
#include "storage/data_file.h"
#include "tests/storage/le_pack.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/program_env.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Expected message boxes, compared in full with what the program showed, so a changed wording
// there must be changed here too.
const std::string kNothing = Box("ОШИБКА", "Нечего сохранять");
const std::string kCantCreate = Box("ОШИБКА", "Не могу открыть файл для записи");
const std::string kCantOpen = Box("ОШИБКА", "Не могу открыть файл");
const std::string kDamaged = Box("ОШИБКА", "Файл повреждён или имеет неверный формат");
const std::string kWriteError = Box("ОШИБКА", "Ошибка записи файла");
const std::string kBusy = Box("ОШИБКА", "Идёт сбор данных, повторите позже");

// The flags and gains are indexed by channel number, but the codes hold just the channels that are
// on, frame after frame: with channels 2, 5 and 6 the order is 2, 5, 6, 2, 5, 6.
struct Block {
    int on = 1;
    int nch = 0;
    int points = 0;
    int rate = 1000;
    int chanOn[8] = {};
    int gain[8] = {};
    std::vector<std::int16_t> codes;

    // Compares the header fields, both arrays and the codes, so one check covers the whole block.
    bool operator==(const Block &) const = default;
};

// A Block counts as on by default, so the flag has to be cleared to stand for no data.
Block NoBlock() {
    Block b;
    b.on = 0;
    return b;
}

// Codes span the whole signed range, negatives included.
Block MakeBlock(std::vector<int> channels, int points, int seed) {
    // Builds a block that depends only on its arguments. The seed also shifts the rate and the
    // gains, so blocks with different seeds differ in the header as well as in the codes. Gains
    // stay within 0 to 3, the range the loader accepts: channel 6 with seed 8 gets 14 % 4 = 2.
    Block b;
    for (int c : channels) {
        b.chanOn[c] = 1;
        b.gain[c] = (c + seed) % 4;
    }
    b.nch = static_cast<int>(channels.size());
    b.points = points;
    b.rate = 1000 + seed;
    // The index is long because i * 7919 reaches about 7.9 billion for a million codes, which
    // would overflow a 32-bit int. With seed 1 the first codes are -32767 and -24848.
    for (long i = 0; i < static_cast<long>(points) * b.nch; ++i)
        b.codes.push_back(static_cast<std::int16_t>(((i * 7919 + seed) % 65536) - 32768));
    return b;
}

// The file layout: four 32-bit numbers (16 bytes), eight channel flags up to byte 48, eight gains
// up to byte 80, then the 16-bit codes. The offsets patched in the damage cases rely on this
// order.
std::string PackDataFile(const Block &b) {
    LePack p;
    p.i32(b.on).i32(b.nch).i32(b.points).i32(b.rate);
    for (int v : b.chanOn) p.i32(v);
    for (int v : b.gain) p.i32(v);
    for (std::int16_t c : b.codes) p.i16(c);
    return p.str();
}

// Copies without a bounds check, so the codes must fit in Data. What lies in Data beyond them is
// left as it was.
void InstallBlock(const Block &b) {
    DataOn = b.on;
    DataNch = b.nch;
    DataNPoints = b.points;
    DataRate = b.rate;
    std::copy(b.chanOn, b.chanOn + 8, DrawChanOn);
    std::copy(b.gain, b.gain + 8, DrawGain);
    std::copy(b.codes.begin(), b.codes.end(), Data);
}

Block CaptureBlock() {
    Block b;
    b.on = DataOn;
    b.nch = DataNch;
    b.points = DataNPoints;
    b.rate = DataRate;
    std::copy(DrawChanOn, DrawChanOn + 8, b.chanOn);
    std::copy(DrawGain, DrawGain + 8, b.gain);
    // Multiplied as long and clamped, so counts left wrong by a failed load cannot make the copy
    // run outside Data.
    const long n = std::clamp(static_cast<long>(DataNch) * DataNPoints, 0L, long{kDataCapacity});
    b.codes.assign(Data, Data + n);
    return b;
}

// What the main panel shows of the block: the graph's traces and which channel buttons
// are dimmed.
struct PanelView {
    std::vector<std::vector<double>> traces;
    // One entry for each control in ChanDrawEvent, in that order.
    std::vector<int> dimmed;

    bool operator==(const PanelView &) const = default;
};

// Reads the view back from the panel rather than from the globals, so comparing two of them tells
// whether the screen changed.
PanelView Shown() {
    PanelView view;
    for (const auto &plot : qarn::ui::testing::Plots(ManualPanelHandle, MAIN_GRAPH))
        view.traces.push_back(plot.y);
    for (int control : ChanDrawEvent) {
        // Neither 0 nor 1, so an attribute that could not be read does not pass for a real state.
        int dimmed = -1;
        GetCtrlAttribute(ManualPanelHandle, control, ATTR_DIMMED, &dimmed);
        view.dimmed.push_back(dimmed);
    }
    return view;
}

// The expected button states: enabled for a channel in the block, dimmed for the others. Channels
// 2, 5 and 6 give 1, 1, 0, 1, 1, 0, 0, 1.
std::vector<int> DimmedUnless(const Block &b) {
    std::vector<int> dimmed;
    for (int on : b.chanOn) dimmed.push_back(on != 0 ? 0 : 1);
    return dimmed;
}

// Picks one channel out of the interleaved codes. The column counts within the block and is not
// the channel number: with channels 2, 5 and 6, column 1 is channel 5, at codes 1, 4, 7 and so on.
std::vector<double> Column(const Block &b, int column) {
    std::vector<double> out;
    for (int i = 0; i < b.points; ++i) out.push_back(b.codes[i * b.nch + column]);
    return out;
}

std::string CurrentDirectory() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) != nullptr ? buf : "";
}

class DataFileTest : public StorageTest {
  protected:
    void SetUp() override {
        ASSERT_GT(testsupport::LoadMainPanel(), 0);
        StorageTest::SetUp();
        // Whatever lies beyond the block must never reach a file.
        std::fill(Data, Data + kDataCapacity, std::int16_t{0x5A5A});
        // Carries no codes, so the fill pattern stays in all of Data until a test installs a
        // block.
        InstallBlock(NoBlock());
        AcquisitionBusy = 0;
        AllChanDraw = 0;
        SoftChannel = 0;
    }
    void TearDown() override {
        // These globals outlive the fixture, and a block or a busy flag left behind would reach
        // the next test.
        InstallBlock(NoBlock());
        AcquisitionBusy = 0;
        DiscardPanel(ManualPanelHandle);
        ManualPanelHandle = 0;
        StorageTest::TearDown();
    }

    // Calls the callback directly, as a press of the button would; the event can be replaced to
    // show what is ignored.
    static int Save(int event = EVENT_COMMIT) {
        return SAVE_FILE_F(ManualPanelHandle, 0, event, nullptr, 0, 0);
    }
    static int Load(int event = EVENT_COMMIT) {
        return LOAD_FILE_F(ManualPanelHandle, 0, event, nullptr, 0, 0);
    }
    // Returns what is on disk under that name afterwards, whether or not the save succeeded. The
    // failed-write test uses this to see that the old content is still there.
    std::string SaveAs(const std::string &name) {
        qarn::ui::testing::QueueFileAnswer(dir_.file(name));
        Save();
        return ReadFileBytes(dir_.file(name));
    }
    // The file must exist and the answer must be queued before Load runs, because the callback
    // asks for the name and reads the file in one call.
    void LoadFrom(const std::string &name, const std::string &bytes) {
        WriteFileBytes(dir_.file(name), bytes);
        qarn::ui::testing::QueueFileAnswer(dir_.file(name));
        Load();
    }
};

TEST_F(DataFileTest, SaveWithoutDataSaysNothingToSaveAndAsksForNoFile) {
    Save();
    EXPECT_EQ(Messages(), std::vector<std::string>{kNothing});
    EXPECT_EQ(Status(), "Данные не сохранены: нет ни собранного, ни загруженного блока");
    // No dialog was opened, so the check for data comes before the question for a name.
    EXPECT_TRUE(qarn::ui::testing::TakeFileDialogs().empty());
}

TEST_F(DataFileTest, SaveAsksForANewDatFileInTheCurrentDirectory) {
    InstallBlock(MakeBlock({0}, 10, 1));
    SaveAs("a.dat");
    const auto dialogs = qarn::ui::testing::TakeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Выберите имя файла");
    EXPECT_EQ(dialogs[0].directory, CurrentDirectory());
    EXPECT_EQ(dialogs[0].fileSpec, "*.dat");
    EXPECT_EQ(dialogs[0].buttonLabel, VAL_SAVE_BUTTON);
    EXPECT_EQ(dialogs[0].restrictExtension, 1);
    // Saving lets the person create a directory in the dialog; loading, below, does not.
    EXPECT_EQ(dialogs[0].allowMakeDirectory, 1);
}

TEST_F(DataFileTest, LoadAsksForAnExistingDatFileInTheCurrentDirectory) {
    qarn::ui::testing::QueueFileCancel();
    Load();
    const auto dialogs = qarn::ui::testing::TakeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Выберите файл");
    EXPECT_EQ(dialogs[0].directory, CurrentDirectory());
    EXPECT_EQ(dialogs[0].fileSpec, "*.dat");
    EXPECT_EQ(dialogs[0].buttonLabel, VAL_LOAD_BUTTON);
    EXPECT_EQ(dialogs[0].restrictExtension, 1);
    EXPECT_EQ(dialogs[0].allowMakeDirectory, 0);
}

TEST_F(DataFileTest, CancelledDialogsDoNothing) {
    const Block block = MakeBlock({1, 2}, 50, 2);
    InstallBlock(block);
    const PanelView before = Shown();
    qarn::ui::testing::QueueFileCancel();
    Save();
    qarn::ui::testing::QueueFileCancel();
    Load();
    // Both dialogs did open, so the unchanged state comes from the cancel and not from an earlier
    // refusal.
    EXPECT_EQ(qarn::ui::testing::TakeFileDialogs().size(), 2u);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Shown() == before);
    EXPECT_TRUE(DirectoryNames().empty());
    EXPECT_TRUE(CaptureBlock() == block);
}

struct LayoutCase {
    const char *name;
    std::vector<int> channels;
    int points;
    // The expected size, 80 + 2 * channels * points: three channels of 1000 points give 6080.
    std::size_t bytes;

    // googletest finds this by argument lookup and prints the case name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }
};

class DataLayoutTest : public DataFileTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DataLayoutTest, SaveWritesHeaderAndOnlyTheBlocksCodes) {
    const LayoutCase &c = GetParam();
    const Block block = MakeBlock(c.channels, c.points, 3);
    InstallBlock(block);
    const std::string saved = SaveAs("block.dat");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(saved.size(), c.bytes);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two images of up to two megabytes.
    EXPECT_TRUE(saved == PackDataFile(block));
    // The metadata goes beside it; the data file is the same without it.
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"block.dat", "block.dat.json"}));
}

// The sizes are written out instead of computed, so they also check PackDataFile. NoFrames has a
// channel but no points, and its file is the header alone.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DataLayoutTest,
    ::testing::Values(LayoutCase{"TwoChannels", {0, 1}, 1000, 4080},
                      LayoutCase{"ThreeSparseChannels", {0, 3, 7}, 1000, 6080},
                      LayoutCase{
                          "EightChannelsFullBuffer", {0, 1, 2, 3, 4, 5, 6, 7}, 125000, 2000080},
                      LayoutCase{"NoFrames", {5}, 0, 80}),
    CaseName{});

// Starts from a different block, loads a file over it, checks globals, graph and buttons, and
// saves again. The equal image at the end shows that no header field was normalized on the way,
// the flag 5 included.
TEST_F(DataFileTest, LoadReplacesTheBlockDrawsItAndSavesItBackIdentically) {
    InstallBlock(MakeBlock({4}, 20, 9));
    // Chooses the channel to draw: with AllChanDraw at 0 the graph has one trace, and channel 5 is
    // the second of 2, 5 and 6, hence column 1 below.
    SoftChannel = 5;
    Block file = MakeBlock({2, 5, 6}, 1000, 4);
    file.on = 5;  // any nonzero flag is kept
    const std::string image = PackDataFile(file);
    LoadFrom("in.dat", image);

    EXPECT_TRUE(Messages().empty());
    // A file without metadata loads; the status line says so.
    EXPECT_EQ(Status().rfind("Загружен файл " + dir_.file("in.dat") + "; метаданных " +
                                 dir_.file("in.dat.json") + " нет: ",
                             0),
              0u)
        << Status();
    EXPECT_TRUE(CaptureBlock() == file);
    const PanelView view = Shown();
    ASSERT_EQ(view.traces.size(), 1u);
    EXPECT_TRUE(view.traces[0] == Column(file, 1));
    EXPECT_EQ(view.dimmed, DimmedUnless(file));
    EXPECT_TRUE(SaveAs("out.dat") == image);
    EXPECT_EQ(Status(), "Данные сохранены в " + dir_.file("out.dat"));
}

TEST_F(DataFileTest, BytesAfterTheSamplesAreIgnored) {
    const Block file = MakeBlock({0, 1}, 10, 5);
    LoadFrom("in.dat", PackDataFile(file) + "trailing bytes");
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(CaptureBlock() == file);
}

// The one block without data the program keeps: a pass with no channel publishes it, and
// its file (the header alone) loads back as it was.
TEST_F(DataFileTest, TheEmptyBlockOfAPassWithNoChannelSavesAndLoadsBack) {
    std::fill(ChannelOn, ChannelOn + 8, 0);
    // Not all zero, so gains lost on the way to the file or back would show.
    const int gains[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    std::copy(gains, gains + 8, ChannelArrayGain);
    NPoints = 1234;
    RunSoft();
    // The settings are changed before the block is captured, so the capture shows what the pass
    // published and not the current settings.
    std::fill(ChannelOn, ChannelOn + 8, 1);
    std::fill(ChannelArrayGain, ChannelArrayGain + 8, 0);
    NPoints = 1000;
    const Block empty = CaptureBlock();
    ASSERT_EQ(empty.on, 1);
    ASSERT_EQ(empty.nch, 0);
    ASSERT_EQ(empty.points, 1234);
    Status();

    const std::string image = SaveAs("empty.dat");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(image.size(), 80u);
    // A different block goes in between, so a load that did nothing could not pass.
    InstallBlock(MakeBlock({0, 1}, 100, 6));
    LoadFrom("again.dat", image);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Status().rfind("Загружен файл " + dir_.file("again.dat") + "; метаданных ", 0), 0u)
        << Status();
    EXPECT_TRUE(CaptureBlock() == empty);
    EXPECT_TRUE(Shown().traces.empty());
    EXPECT_TRUE(SaveAs("out.dat") == image);
}

// A file of zeros (here a sparse gigabyte) describes no block: refused, not taken for an
// empty one.
TEST_F(DataFileTest, AFileOfZerosIsRefusedAsDamaged) {
    const Block current = MakeBlock({0, 2}, 500, 17);
    InstallBlock(current);
    const std::string path = dir_.file("zeros.dat");
    WriteFileBytes(path, "");
    // Extends the empty file to 1073741824 bytes that read as zeros but take almost no disk space.
    // Trailing bytes after a block are normally ignored, so the refusal has to come from the
    // header.
    ASSERT_EQ(::truncate(path.c_str(), 1L << 30), 0);
    qarn::ui::testing::QueueFileAnswer(path);
    Load();
    EXPECT_EQ(Messages(), std::vector<std::string>{kDamaged});
    EXPECT_EQ(Status(), "Файл " + path + " не загружен: заголовок описывает блок без данных");
    EXPECT_TRUE(CaptureBlock() == current);
}

struct DamageCase {
    const char *name;
    // A plain function pointer: the lambdas in the table cannot capture, and an image is built
    // when its test runs, not when the table is set up.
    std::string (*make)();

    friend void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.name; }
};

// The valid file that many cases damage: two channels of 1000 points, 80 + 4000 = 4080 bytes.
std::string Good() {
    return PackDataFile(MakeBlock({1, 6}, 1000, 8));
}

// Builds a header whose counts may contradict the marked channels. The block is made with no
// points and the counts are overwritten afterwards, so a huge count costs no memory. The last
// argument is the number of 16-bit codes appended, not of bytes.
std::string WithHeader(std::int32_t nch, std::int32_t points, std::vector<int> marked,
                       std::size_t codes) {
    Block b = MakeBlock(marked, 0, 8);
    b.nch = nch;
    b.points = points;
    std::string image = PackDataFile(b);
    image.append(codes * 2, '\x11');
    return image;
}

class DataDamageTest : public DataFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DataDamageTest, DamagedFileIsRefusedAndTheBlockStaysAsItWas) {
    const Block current = MakeBlock({0, 2, 3}, 2000, 10);
    InstallBlock(current);
    // The entire buffer, not just the block: a loader that read samples into Data before refusing
    // the file could leave traces beyond the block that CaptureBlock would not see.
    const std::vector<std::int16_t> whole(Data, Data + kDataCapacity);
    const PanelView before = Shown();
    LoadFrom("bad.dat", GetParam().make());
    EXPECT_EQ(Messages(), std::vector<std::string>{kDamaged});
    EXPECT_TRUE(CaptureBlock() == current);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), Data));
    EXPECT_TRUE(Shown() == before);
}

// What the status line says beside the box: which way the file is damaged.
TEST_F(DataFileTest, TheStatusLineSaysHowTheFileIsDamaged) {
    // The box is the same for all of these, so the status line alone tells the kinds of damage
    // apart.
    const struct {
        std::string image;
        std::string why;
    } cases[] = {
        {"", "файл короче заголовка в 80 байт"},
        {Good().substr(0, 79), "файл короче заголовка в 80 байт"},
        {WithHeader(9, 10, {0, 1, 2, 3, 4, 5, 6, 7}, 90),
         "заголовок не описывает блок, который программа может принять"},
        {Good().substr(0, Good().size() - 1), "в файле меньше отсчётов, чем указано в заголовке"},
        {std::string(80, '\0'), "заголовок описывает блок без данных"},
        {WithHeader(0, 10, {}, 0) + "x", "за заголовком пустого блока есть ещё байты"},
    };
    for (const auto &c : cases) {
        LoadFrom("bad.dat", c.image);
        EXPECT_EQ(Messages(), std::vector<std::string>{kDamaged});
        EXPECT_EQ(Status(), "Файл " + dir_.file("bad.dat") + " не загружен: " + c.why);
    }
}

// Each case should be wrong in one way, so counts are mostly backed by enough codes for the size
// not to be the reason. The cut files test the size itself: SamplesMissing keeps 1999 of the 2000
// codes its header promises.
INSTANTIATE_TEST_SUITE_P(
    Files, DataDamageTest,
    ::testing::Values(
        DamageCase{"Empty", [] { return std::string(); }},
        DamageCase{"ShortHeader", [] { return Good().substr(0, 79); }},
        DamageCase{"SamplesMissing", [] { return Good().substr(0, 80 + 2 * 1999); }},
        DamageCase{"HalfASampleMissing", [] { return Good().substr(0, Good().size() - 1); }},
        DamageCase{"ChannelCountAboveMarked",
                   [] {
                       // Three channels claimed, two marked. The 30 codes match 3 * 10, so the
                       // file is long enough and the disagreement is the sole damage.
                       return WithHeader(3, 10, {1, 6}, 30);
                   }},
        DamageCase{"ChannelCountBelowMarked",
                   [] {
                       // One channel claimed, two marked. The 20 codes exceed the 10 needed, and
                       // extra bytes alone would be ignored.
                       return WithHeader(1, 10, {1, 6}, 20);
                   }},
        DamageCase{"ChannelCountNegative", [] { return WithHeader(-1, 10, {}, 10); }},
        DamageCase{"ChannelCountNine",
                   [] {
                       return WithHeader(9, 10, {0, 1, 2, 3, 4, 5, 6, 7}, 90);
                   }},
        DamageCase{"PointsNegative", [] { return WithHeader(1, -1, {0}, 10); }},
        DamageCase{"PointsAboveDisplay", [] { return WithHeader(1, 200001, {0}, 200001); }},
        DamageCase{"CodesAboveBuffer",
                   [] {
                       // 8 * 125001 is 1000008 codes, eight more than the full-buffer layout that
                       // saves correctly, and all of them are present in the file.
                       return WithHeader(8, 125001, {0, 1, 2, 3, 4, 5, 6, 7}, 1000008);
                   }},
        DamageCase{"CountsThatOverflow",
                   [] {
                       // The product is 17179869176, which wraps to -8 in 32 bits, so a size check
                       // done in int would let this header through.
                       return WithHeader(8, 0x7FFFFFFF, {0, 1, 2, 3, 4, 5, 6, 7}, 100);
                   }},
        DamageCase{"GainAboveThree",
                   [] {
                       std::string image = Good();
                       // Byte 72 is the gain of channel 6, which is in the block; 4 is one above
                       // the highest accepted gain.
                       PatchI32(image, 48 + 4 * 6, 4);
                       return image;
                   }},
        DamageCase{"SwitchedOff",
                   [] {
                       std::string image = Good();
                       // Byte 0 is the flag that the block is on. The rest of the file stays
                       // valid.
                       PatchI32(image, 0, 0);
                       return image;
                   }},
        DamageCase{"HeaderOfZeros", [] { return std::string(80, '\0'); }},
        DamageCase{"ZerosBeyondTheHeader", [] { return std::string(4096, '\0'); }},
        DamageCase{"ChannelsWithoutPoints", [] { return WithHeader(2, 0, {1, 6}, 0); }},
        DamageCase{"NoChannelNoPoint", [] { return WithHeader(0, 0, {}, 0); }},
        DamageCase{"EmptyBlockSwitchedOff",
                   [] {
                       // Before the patch this is the loadable empty block: flag 1, no channel,
                       // some points and nothing after the header.
                       std::string image = WithHeader(0, 10, {}, 0);
                       PatchI32(image, 0, 0);
                       return image;
                   }},
        DamageCase{"EmptyBlockFlaggedFive",
                   [] {
                       std::string image = WithHeader(0, 10, {}, 0);
                       // Stricter than for a block with samples, where a flag of 5 is accepted and
                       // kept; an empty block must carry exactly 1.
                       PatchI32(image, 0, 5);
                       return image;
                   }},
        DamageCase{"EmptyBlockWithCodesAfter", [] { return WithHeader(0, 10, {}, 10); }},
        DamageCase{"GainOfAbsentChannelNegative",
                   [] {
                       std::string image = Good();
                       // Byte 48 is the gain of channel 0, which this file does not mark: gains
                       // are checked for absent channels too.
                       PatchI32(image, 48 + 4 * 0, -1);
                       return image;
                   }}),
    CaseName{});

// Three things that are not a readable file give the same box, and the status line names which one
// it was.
TEST_F(DataFileTest, UnopenableFileIsReportedAndTheBlockStays) {
    const Block current = MakeBlock({7}, 30, 11);
    InstallBlock(current);
    const PanelView before = Shown();
    const std::string paths[] = {dir_.file("missing.dat"), dir_.file("folder.dat"),
                                 dir_.file("pipe.dat")};
    const char *reasons[] = {"нет такого файла или каталога", "это каталог, а не файл",
                             "это не обычный файл"};
    std::filesystem::create_directory(paths[1]);
    // Opening a FIFO for reading normally waits for a writer. None comes here, so a plain blocking
    // open would hang the test.
    ASSERT_EQ(::mkfifo(paths[2].c_str(), 0600), 0);  // must not block the program
    for (int i = 0; i < 3; ++i) {
        qarn::ui::testing::QueueFileAnswer(paths[i]);
        Load();
        EXPECT_EQ(Messages(), std::vector<std::string>{kCantOpen}) << paths[i];
        EXPECT_EQ(Status(), "Файл " + paths[i] + " не загружен: " + reasons[i]);
    }
    EXPECT_TRUE(CaptureBlock() == current);
    EXPECT_TRUE(Shown() == before);
}

TEST_F(DataFileTest, SaveIntoMissingDirectoryCannotOpen) {
    InstallBlock(MakeBlock({0}, 10, 12));
    qarn::ui::testing::QueueFileAnswer(dir_.file("missing/x.dat"));
    Save();
    EXPECT_EQ(Messages(), std::vector<std::string>{kCantCreate});
    EXPECT_EQ(Status(), "Данные не сохранены в " + dir_.file("missing/x.dat") +
                            ": нет такого файла или каталога");
    // The absent directory is not created on the way.
    EXPECT_TRUE(DirectoryNames().empty());
}

TEST_F(DataFileTest, SaveUnderANameThatIsNotUtf8WritesNothing) {
    InstallBlock(MakeBlock({0}, 10, 12));
    // A lone E9 byte followed by a dot is not valid UTF-8. The name is refused with its own
    // message rather than converted, which would put the data under a name nobody chose.
    qarn::ui::testing::QueueFileAnswer(dir_.file("caf\xE9.dat"));
    Save();
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "ОШИБКА|Имя файла или папки не в кодировке UTF-8; выберите другое"});
    EXPECT_TRUE(DirectoryNames().empty()) << "no file of another name";
}

// Stands in for fwrite on a full disk: it writes nothing, reports half of the items and sets
// errno, from which the reason in the status line is taken.
std::size_t ShortWrite(const void *, std::size_t, std::size_t count, std::FILE *) {
    errno = ENOSPC;
    return count / 2;
}

TEST_F(DataFileTest, FailedWriteIsReportedAndTheOldFileStays) {
    WriteFileBytes(dir_.file("keep.dat"), "old content");
    InstallBlock(MakeBlock({0, 1}, 1000, 13));
    atomic_file_calls.write = ShortWrite;
    // The old bytes are still there, so the new content was not written over the file in place.
    EXPECT_EQ(SaveAs("keep.dat"), "old content");
    EXPECT_EQ(Messages(), std::vector<std::string>{kWriteError});
    EXPECT_EQ(Status(), "Данные не сохранены в " + dir_.file("keep.dat") + ": на диске нет места");
    // Neither a partial file nor metadata is left beside the old one.
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"keep.dat"});
}

// POSIX does not let a file be renamed over a directory, so the failure comes after the data has
// been written. It is therefore reported as a write error and not as a file that cannot be opened,
// and nothing new stays in the directory.
TEST_F(DataFileTest, RenameOntoADirectoryIsAWriteError) {
    std::filesystem::create_directory(dir_.file("taken.dat"));
    InstallBlock(MakeBlock({0}, 10, 14));
    qarn::ui::testing::QueueFileAnswer(dir_.file("taken.dat"));
    Save();
    EXPECT_EQ(Messages(), std::vector<std::string>{kWriteError});
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"taken.dat"});
}

// The busy flag is checked before a dialog opens. Otherwise the person would choose a name first
// and be refused afterwards.
TEST_F(DataFileTest, BothRefuseAtOnceWhileAnAcquisitionHoldsData) {
    const Block current = MakeBlock({0, 1}, 100, 15);
    InstallBlock(current);
    const PanelView before = Shown();
    AcquisitionBusy = 1;
    Save();
    Load();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kBusy, kBusy}));
    EXPECT_TRUE(qarn::ui::testing::TakeFileDialogs().empty());
    EXPECT_TRUE(Shown() == before);
    EXPECT_TRUE(CaptureBlock() == current);
}

TEST_F(DataFileTest, OnlyTheCommitEventActs) {
    InstallBlock(MakeBlock({0}, 10, 16));
    // A block is installed and no answer is queued, so a callback that acted on one of these
    // events would show up as a dialog or a message.
    for (int event : {0, 2, EVENT_TIMER_TICK}) {
        EXPECT_EQ(Save(event), 0);
        EXPECT_EQ(Load(event), 0);
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(qarn::ui::testing::TakeFileDialogs().empty());
}

}  // namespace
