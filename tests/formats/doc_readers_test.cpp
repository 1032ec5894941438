// The Python readers docs/file-formats.md gives, run as they stand on files this code
// writes: the documentation reads what the program keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/data_file_write.h"
#include "formats/data_meta.h"
#include "formats/settings_format.h"
#include "tests/support/emulator_process.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DocumentedReaders, ReadWhatTheProgramWrites) {
    testsupport::TempDir dir;

    SettingsRecord settings;
    settings.NPoints = 4096;
    settings.RatekHz = 133.25;
    settings.ChannelOn[1] = settings.ChannelOn[6] = 1;
    settings.InterKadrDelay = 0.125;
    settings.AllChanDraw = 1;
    settings.MaxX[0] = 1.5, settings.MaxX[1] = 2.5, settings.MaxX[2] = -3.0;
    unsigned char image[kSettingsFileBytes];
    EncodeSettings(settings, image);
    testsupport::WriteFileBytes(dir.file("qarntest.cfg"),
                                std::string(reinterpret_cast<char *>(image), sizeof image));

    // Channels 0 and 2 on 5 V and 1.6 V, three frames.
    DataBlockHeader h;
    h.on = 1;
    h.channels = 2;
    h.points = 3;
    h.rate = 1000;
    h.channelOn[0] = h.channelOn[2] = 1;
    h.gain[2] = 1;
    const std::vector<std::int16_t> codes = {-2048, 1024, 7, -640, 2047, -1};
    const std::string dat = dir.file("run.dat");
    int error = 0;
    ASSERT_TRUE(WriteDataFile(dat.c_str(), h, codes.data(), &error)) << error;
    DataFileMeta meta;
    meta.frameRateKhz = 50.0;
    meta.adcRateKhz = 100.0;
    ASSERT_TRUE(WriteDataMetaFile(dat.c_str(), meta, h, &error)) << error;

    const testsupport::CommandResult r =
        testsupport::RunCommand({QARN_PYTHON, QARN_DOC_READERS, QARN_FILE_FORMATS_DOC, dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // -640 codes at 1.6 V: -0.5 V; the second frame's second entry, 20 us + 10 us in.
    EXPECT_EQ(r.output,
              "settings 4096 133.25 [0, 1, 0, 0, 0, 0, 1, 0] 0.125 1 [1.5, 2.5, -3.0]\n"
              "data 2 3 [0, 2] [-2048, 1024] [2047, -1] -0.500000\n"
              "meta 50000.0 (3, 2) 0.000030000\n");
}

}  // namespace
