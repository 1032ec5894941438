// Little-endian packing of fixed-size values, independent of the host: the device link,
// the module's records and the program's files all store numbers this way.
#pragma once

#include <bit>
#include <cstdint>

// Stores numbers lowest byte first by shifting, so the result is the same on any host and the
// buffer needs no alignment: 0x1234 becomes 34 12. Signed values and doubles go through the
// unsigned integer with the same bits. No function checks a size; the caller provides 2, 4 or 8
// bytes.
inline void PutLeU16(unsigned char *out, std::uint16_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
}

inline void PutLeU32(unsigned char *out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline std::uint16_t GetLeU16(const unsigned char *in) {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

inline std::uint32_t GetLeU32(const unsigned char *in) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return u;
}

inline void PutLe16(unsigned char *out, std::int16_t value) {
    PutLeU16(out, static_cast<std::uint16_t>(value));
}

inline void PutLe32(unsigned char *out, std::int32_t value) {
    PutLeU32(out, static_cast<std::uint32_t>(value));
}

inline void PutLeDouble(unsigned char *out, double value) {
    const auto u = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(u >> (8 * i));
}

// The code -2048 is stored as 00 F8, read as 63488 and turned back into -2048 by the cast.
inline std::int16_t GetLe16(const unsigned char *in) {
    return static_cast<std::int16_t>(GetLeU16(in));
}

inline std::int32_t GetLe32(const unsigned char *in) {
    return static_cast<std::int32_t>(GetLeU32(in));
}

inline double GetLeDouble(const unsigned char *in) {
    std::uint64_t u = 0;
    // Widened before the shift: a byte promotes to int, where shifting by 32 or more is undefined.
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return std::bit_cast<double>(u);
}
