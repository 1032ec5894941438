// The block exported as CSV and WAV and read back by independent readers (numpy and
// Python's wave module, in read_back.py): the codes come back as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/block_export.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the CSV and WAV exporters by building a block of codes, exporting it into a temporary
// folder and having a Python script compare the result with a raw copy of the same codes.
// MakeBlock fills header and codes together, Bytes turns the codes into the raw copy, and ReadBack
// stores that copy and runs the script, where exit status 0 means a match. The later tests look
// directly at the CSV header row, the WAV rate field and the error from a failed write.
struct Block {
    DataBlockHeader header;
    std::vector<std::int16_t> codes;
};

// Channels in `on` with their gains, `points` frames; the codes run over the whole
// range, the extremes included.
Block MakeBlock(std::vector<int> on, std::vector<int> gains, int points) {
    Block b;
    b.header.on = 1;
    b.header.points = points;
    // The two lists run in parallel, so gains needs an entry for each one in on. The entries of on
    // index the header's per-channel arrays.
    for (std::size_t k = 0; k < on.size(); ++k) {
        b.header.channelOn[on[k]] = 1;
        b.header.gain[on[k]] = gains[k];
    }
    b.header.channels = static_cast<int>(on.size());
    // Codes are interleaved: one frame holds a code per listed channel, in the order of on. Frame
    // 2 at k = 1 gives (74 + 911) % 4096 - 2048 = -1063.
    for (int i = 0; i < points; ++i)
        for (std::size_t k = 0; k < on.size(); ++k)
            b.codes.push_back(static_cast<std::int16_t>(
                i == 0   ? -2048
                : i == 1 ? 2047
                         : (i * 37 + static_cast<int>(k) * 911) % 4096 - 2048));
    return b;
}

std::string Bytes(const std::vector<std::int16_t> &codes) {
    std::string bytes;
    for (std::int16_t c : codes) {
        // Low byte first, whatever the host's byte order: -2048 is 0xF800 and becomes 00 F8.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

int ReadBack(const std::string &kind, const std::string &file, const testsupport::TempDir &dir,
             const Block &b, const std::string &rate = "") {
    const std::string expected = dir.file("expected.bin");
    testsupport::WriteFileBytes(expected, Bytes(b.codes));
    // The rate goes last, so an empty one adds just a trailing space and the script gets no rate
    // argument.
    const std::string command = std::string(QARN_PYTHON) + " " + QARN_READ_BACK + " " + kind + " " +
                                file + " " + expected + " " + std::to_string(b.header.channels) +
                                " " + rate;
    return std::system(command.c_str());
}

struct ExportCase {
    const char *what;
    std::vector<int> on;
    std::vector<int> gains;
    int points;
};

class BlockExportTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(BlockExportTest, CsvAndWavReadBackToTheBlocksCodes) {
    const ExportCase &c = GetParam();
    const Block b = MakeBlock(c.on, c.gains, c.points);
    testsupport::TempDir dir;
    int error = 0;

    const std::string csv = BlockCsv(b.header, b.codes.data(), 120000.0);
    ASSERT_TRUE(WriteWholeFile(dir.file("b.csv").c_str(), csv.data(), csv.size(), &error));
    EXPECT_EQ(ReadBack("csv", dir.file("b.csv"), dir, b), 0) << c.what;

    const std::vector<unsigned char> wav = BlockWav(b.header, b.codes.data(), 120000.4);
    ASSERT_TRUE(WriteWholeFile(dir.file("b.wav").c_str(), wav.data(), wav.size(), &error));
    // A 44-byte header, then two bytes per code: 3 channels of 1000 points make 6044 bytes.
    EXPECT_EQ(wav.size(), 44 + 2 * b.codes.size());
    EXPECT_EQ(ReadBack("wav", dir.file("b.wav"), dir, b, "120000"), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockExportTest,
    ::testing::Values(ExportCase{"three channels, three ranges", {1, 3, 6}, {0, 1, 3}, 1000},
                      ExportCase{
                          "all eight", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 1, 1, 2, 2, 3, 3}, 300},
                      ExportCase{"one channel, two points", {7}, {2}, 2}),
    [](const ::testing::TestParamInfo<ExportCase> &p) { return std::to_string(p.index); });

TEST(BlockExportTest, TheCsvHeaderNamesEachChannelWithItsRangeAndTheRate) {
    const Block b = MakeBlock({0, 4}, {1, 3}, 3);
    const std::string csv = BlockCsv(b.header, b.codes.data(), 83333.5);
    // Channel indices 0 and 4 appear as Ch1 and Ch5, and gains 1 and 3 as 1.6 V and 0.16 V.
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "Ch1 codes (range 1.6 V = 2048 codes; rate 83333.5 Hz),"
              "Ch5 codes (range 0.16 V = 2048 codes; rate 83333.5 Hz)");
    EXPECT_EQ(csv.substr(csv.find('\n') + 1, 12), "-2048,-2048\n");
}

TEST(BlockExportTest, AWavRateIsAWholeNumberOfAtLeastOne) {
    const Block b = MakeBlock({2}, {0}, 4);
    const auto rate = [&](double hz) {
        const std::vector<unsigned char> wav = BlockWav(b.header, b.codes.data(), hz);
        // A WAV header keeps its sample rate in bytes 24 to 27, low byte first.
        return wav[24] | (wav[25] << 8) | (wav[26] << 16) | (wav[27] << 24);
    };
    EXPECT_EQ(rate(999.6), 1000);
    // Rounding alone would give 0 here, so the result is raised to 1.
    EXPECT_EQ(rate(0.2), 1);
    EXPECT_EQ(rate(0.0), 1);
}

TEST(BlockExportTest, AFileThatCannotBeWrittenSaysWhy) {
    testsupport::TempDir dir;
    int error = 0;
    EXPECT_FALSE(WriteWholeFile(dir.file("missing/b.csv").c_str(), "x", 1, &error));
    EXPECT_NE(error, 0);
}

}  // namespace
