/*
 * Turns a block header and its interleaved codes into CSV text or a WAV image in memory, and
 * separately puts finished bytes in place of a file. Both encoders walk the codes frame by frame
 * in the order given and leave them unscaled. Neither touches a file: WriteWholeFile takes any
 * bytes and knows nothing of their format.
 */
#include "formats/block_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "devlink/little_endian.h"
#include "devlink/module_facts.h"
#include "formats/atomic_file.h"

namespace {

constexpr std::size_t kWavHeaderBytes = 44;

// Shortest text that reads back as the same number (up to ten digits).
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

}  // namespace

std::string BlockCsv(const DataBlockHeader &header, const std::int16_t *codes, double rateHz) {
    std::string csv;
    const std::string rate = Number(rateHz);
    bool first = true;
    for (int j = 0; j < 8; ++j) {
        if (header.channelOn[j] == 0) continue;
        // A gain outside 0..3 falls back to entry 0, which keeps the table index within 0..3.
        const int gain = header.gain[j] >= 0 && header.gain[j] <= 3 ? header.gain[j] : 0;
        csv += first ? "" : ",";
        csv += "Ch" + std::to_string(j + 1) + " codes (range " + Number(qarn::kRangeVolts[gain]) +
               " V = " + std::to_string(qarn::kFullScaleCodes) + " codes; rate " + rate + " Hz)";
        first = false;
    }
    csv += '\n';
    const std::size_t n = static_cast<std::size_t>(header.channels);
    for (std::size_t i = 0; i < static_cast<std::size_t>(header.points); ++i) {
        for (std::size_t k = 0; k < n; ++k) {
            if (k != 0) csv += ',';
            // With 3 channels, the second code of frame 2 is element 2 * 3 + 1 = 7. Columns match
            // the header line only when channels equals the number of marked channels.
            csv += std::to_string(codes[i * n + k]);
        }
        csv += '\n';
    }
    return csv;
}

std::vector<unsigned char> BlockWav(const DataBlockHeader &header, const std::int16_t *codes,
                                    double rateHz) {
    const std::size_t samples = BlockCodeCount(header);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples * 2);
    const auto channels = static_cast<std::uint16_t>(header.channels);
    // Converting a NaN, an infinity or a value beyond 32 bits to an integer is undefined, so the
    // rate is brought into 1..4e9 first: 0.3 rounds to 0 and is stored as 1.
    const double rounded = std::isfinite(rateHz) ? std::round(rateHz) : 1.0;
    const auto rate = static_cast<std::uint32_t>(rounded < 1.0   ? 1.0
                                                 : rounded > 4e9 ? 4e9
                                                                 : rounded);
    std::vector<unsigned char> wav(kWavHeaderBytes + dataBytes);
    unsigned char *h = wav.data();
    std::copy_n("RIFF", 4, h);
    // This size leaves out its own field and the tag before it: 44 - 8 = 36 header bytes, plus the
    // data.
    PutLeU32(h + 4, static_cast<std::uint32_t>(36 + dataBytes));
    std::copy_n("WAVEfmt ", 8, h + 8);
    PutLeU32(h + 16, 16);  // the PCM format block
    PutLeU16(h + 20, 1);   // PCM
    PutLeU16(h + 22, channels);
    PutLeU32(h + 24, rate);
    PutLeU32(h + 28, rate * channels * 2);
    PutLeU16(h + 32, static_cast<std::uint16_t>(channels * 2));
    PutLeU16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    PutLeU32(h + 40, dataBytes);
    // A WAV frame is a frame of the block: its channels in the block's order.
    for (std::size_t i = 0; i < samples; ++i) PutLe16(h + kWavHeaderBytes + 2 * i, codes[i]);
    return wav;
}

bool WriteWholeFile(const char *path, const void *bytes, std::size_t size, int *error) {
    AtomicFile file;
    if (!AtomicFileOpen(file, path)) {
        *error = file.error;
        return false;
    }
    AtomicFileWrite(file, bytes, 1, size);
    const bool done = AtomicFileCommit(file);
    *error = done ? 0 : file.error;
    return done;
}
