/*
 * Parses numbers, splits text and formats bytes as hex. The parsers build on std::from_chars,
 * which ignores the locale, and write their result only when the whole text was accepted.
 */
#include "emulator/text.h"

#include <charconv>
#include <cmath>

namespace qarn::emu {

bool ParseUnsigned(std::string_view text, std::uint64_t max, std::uint64_t &value) {
    int base = 10;
    // A bare "0x" is too short for this branch and fails as decimal at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end != text.data() + text.size() || v > max) return false;
    value = v;
    return true;
}

bool ParseFinite(std::string_view text, double &value) {
    // from_chars takes no leading '+', so it is removed first.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also accepts "inf" and "nan", hence the isfinite test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        std::size_t at = text.find(separator);
        // Without a separator this takes the rest, so there is at least one piece, and ParseTerm
        // may read fields[0] unchecked.
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

std::string Hex(std::span<const std::uint8_t> bytes, std::size_t limit) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t n = bytes.size() < limit ? bytes.size() : limit;
    std::string out(2 * n, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

}  // namespace qarn::emu
