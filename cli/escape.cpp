/*
 * Scans the text once from left to right and at each position either copies a whole printable
 * sequence or escapes a single byte. After a bad byte the scan goes on at the very next one, so a
 * broken sequence costs no valid text behind it. The result can be four times as long as the
 * input.
 */
#include "cli/escape.h"

#include <cstdint>
#include <cstdio>

namespace qarn::cli {
namespace {

void Hex(std::string &out, unsigned char byte) {
    char text[5];
    // Four characters and the closing zero fill the buffer: byte 0x1B gives \x1B.
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

// The length of the well-formed, printable UTF-8 sequence at `at` (2 to 4 bytes), or 0.
std::size_t PrintableSequence(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    std::size_t length;
    std::uint32_t code;
    // C0 and C1 could only begin overlong forms, and leads above F4 only codes beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // The smallest code that needs each length, indexed by length: E0 80 AF decodes to 0x2F, below
    // the 0x800 of three bytes, and is refused.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms, surrogates, beyond Unicode, and the C1 controls (0x9B starts a
    // control sequence on many terminals).
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
        code < 0xA0)
        return 0;
    return length;
}

}  // namespace

std::string Escaped(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\\') {
            out += "\\\\";
            ++at;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length = PrintableSequence(text, at); length > 0) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            Hex(out, byte);
            ++at;
        }
    }
    return out;
}

}  // namespace qarn::cli
