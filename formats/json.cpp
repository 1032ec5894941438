/*
 * Parses JSON text into a tree of JsonValue and writes strings and numbers back as JSON. ParseJson
 * sets up a Reader, whose methods descend recursively through the text and share one position,
 * `at`; Value looks at the next character and hands over to the method for that kind. A failing
 * method records its reason through Fail and returns false, which each caller passes up at once.
 * Utf8Length serves both directions: it rejects bad bytes on reading and finds those to replace on
 * writing.
 */
#include "formats/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

struct Reader {
    std::string_view text;
    std::size_t at = 0;
    int maxDepth = kJsonMaxDepth;
    std::string why;

    bool Fail(const char *reason) {
        // Only the first reason is kept: it is the one nearest the fault, with `at` still where
        // parsing stopped.
        if (why.empty()) why = "ошибка JSON в байте " + std::to_string(at) + ": " + reason;
        return false;
    }
    bool AtEnd() const { return at >= text.size(); }
    // The '\0' at the end matches no JSON token, so callers can compare without a bounds check of
    // their own.
    char Peek() const { return AtEnd() ? '\0' : text[at]; }
    void SkipSpace() {
        while (!AtEnd() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
    bool Literal(std::string_view word) {
        // substr cuts off at the end of the text, so a truncated "tru" simply compares unequal.
        if (text.substr(at, word.size()) != word) return Fail("неизвестное слово");
        at += word.size();
        return true;
    }

    bool Value(JsonValue &value, int depth);
    bool Number(JsonValue &value);
    bool String(std::string &out);
    bool Escape(std::string &out);
    bool Utf8Sequence(std::string &out);
    bool Array(JsonValue &value, int depth);
    bool Object(JsonValue &value, int depth);
};

// Expects a code point up to U+10FFFF that is no surrogate; Escape sees to that. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string &out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at the start of `s` (overlong forms,
// surrogates and code points beyond U+10FFFF are not), or 0.
std::size_t Utf8Length(std::string_view s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    // The smallest code point that needs n bytes; anything below it is an overlong form. C0 80
    // decodes to 0, below 0x80, and is refused.
    std::uint32_t least = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, least = 0x10000;
    } else {
        // A continuation byte (80 to BF) or F8 and above cannot begin a sequence.
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Sets no limit on length; callers pass four digits, which fit easily. "00e9" gives 0xE9.
bool HexDigits(std::string_view s, std::uint32_t &value) {
    value = 0;
    for (char c : s) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

// Fills `value` as it goes, even when it then fails, so a partly filled tree is possible;
// ParseJson keeps such a tree from its caller.
bool Reader::Value(JsonValue &value, int depth) {
    SkipSpace();
    switch (Peek()) {
        case '{':
            // Depth counts open containers: the outermost is 1, so with a limit of 16 the
            // seventeenth nested one is refused. Scalars add nothing.
            return Object(value, depth + 1);
        case '[':
            return Array(value, depth + 1);
        case '"':
            value.type = JsonType::kString;
            return String(value.text);
        case 't':
            value.type = JsonType::kBool;
            value.boolean = true;
            return Literal("true");
        case 'f':
            value.type = JsonType::kBool;
            value.boolean = false;
            return Literal("false");
        case 'n':
            value.type = JsonType::kNull;
            return Literal("null");
        default:
            if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return Number(value);
            return Fail(AtEnd() ? "текст оборвался" : "ожидалось значение");
    }
}

// The grammar is checked here: from_chars alone would take "01", "1." or "+1".
bool Reader::Number(JsonValue &value) {
    const std::size_t start = at;
    auto digits = [&] {
        const std::size_t from = at;
        while (!AtEnd() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - from;
    };
    if (Peek() == '-') ++at;
    // A leading zero stands alone. In "01" the number ends after the 0, and whoever called Value
    // then trips over the 1.
    if (Peek() == '0') {
        ++at;
    } else if (digits() == 0) {
        return Fail("неверное число");
    }
    if (Peek() == '.') {
        ++at;
        if (digits() == 0) return Fail("неверное число");
    }
    if (Peek() == 'e' || Peek() == 'E') {
        ++at;
        if (Peek() == '+' || Peek() == '-') ++at;
        if (digits() == 0) return Fail("неверное число");
    }
    const char *first = text.data() + start;
    const char *last = text.data() + at;
    double v = 0.0;
    // from_chars takes no locale into account, so the point is the decimal mark everywhere.
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range) {
        // Underflow is a zero for every purpose here; overflow is no double at all.
        const std::string_view s(first, static_cast<std::size_t>(last - first));
        // The same error code covers too large and too small, so the text has to tell them apart.
        // In "1e-400" e is 1 and s[2] is '-', which gives zero; "1e400" has no minus there and is
        // refused. Without an exponent, a leading "0." marks the tiny case.
        const std::size_t e = s.find_first_of("eE");
        const bool fraction = s.substr(0, 2) == "0." || s.substr(0, 3) == "-0.";
        const bool tiny =
            e != std::string_view::npos ? e + 1 < s.size() && s[e + 1] == '-' : fraction;
        if (!tiny) return Fail("число вне пределов double");
        v = 0.0;
    } else if (ec != std::errc() || end != last || !std::isfinite(v)) {
        return Fail("неверное число");
    }
    value.type = JsonType::kNumber;
    value.number = v;
    return true;
}

bool Reader::Utf8Sequence(std::string &out) {
    const std::size_t n = Utf8Length(text.substr(at));
    // Checked before copying, so the strings in the tree hold only well-formed UTF-8.
    if (n == 0) return Fail("строка не в кодировке UTF-8");
    out.append(text.substr(at, n));
    at += n;
    return true;
}

bool Reader::Escape(std::string &out) {
    ++at;  // the backslash
    if (AtEnd()) return Fail("текст оборвался");
    const char c = text[at++];
    switch (c) {
        case '"':
            out += '"';
            return true;
        case '\\':
            out += '\\';
            return true;
        case '/':
            out += '/';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return Fail("неизвестная escape-последовательность");
    }
    std::uint32_t cp = 0;
    // The length is tested first, so HexDigits always gets four characters here.
    if (at + 4 > text.size() || !HexDigits(text.substr(at, 4), cp))
        return Fail("неверная последовательность \\u");
    at += 4;
    // A low half is valid only right after a high one, and that pair is consumed together below.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("одиночная суррогатная половина");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        std::uint32_t low = 0;
        // The six characters are the backslash, the u and four digits; the length test comes
        // before the digits are taken.
        if (text.substr(at, 2) != "\\u" || at + 6 > text.size() ||
            !HexDigits(text.substr(at + 2, 4), low) || low < 0xDC00 || low > 0xDFFF)
            return Fail("одиночная суррогатная половина");
        at += 6;
        // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, cp);
    return true;
}

bool Reader::String(std::string &out) {
    ++at;  // the opening quote
    out.clear();
    while (true) {
        if (AtEnd()) return Fail("строка не закрыта");
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\') {
            if (!Escape(out)) return false;
        } else if (c < 0x20) {
            // JSON allows control characters in a string only as escapes, so a raw line break ends
            // up here.
            return Fail("управляющий символ в строке");
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++at;
        } else if (!Utf8Sequence(out)) {
            return false;
        }
    }
}

bool Reader::Array(JsonValue &value, int depth) {
    // Tested before descending, which is what bounds the recursion.
    if (depth > maxDepth) return Fail("слишком глубокая вложенность");
    ++at;
    value.type = JsonType::kArray;
    SkipSpace();
    if (Peek() == ']') {
        ++at;
        return true;
    }
    while (true) {
        // The element is parsed in place at the back of the vector; nested calls touch only that
        // element, so the reference holds. After a comma a value must follow, so "[1,]" fails in
        // Value.
        value.items.emplace_back();
        if (!Value(value.items.back(), depth)) return false;
        SkipSpace();
        if (Peek() == ',') {
            ++at;
            continue;
        }
        if (Peek() == ']') {
            ++at;
            return true;
        }
        return Fail("ожидалась запятая или ]");
    }
}

bool Reader::Object(JsonValue &value, int depth) {
    if (depth > maxDepth) return Fail("слишком глубокая вложенность");
    ++at;
    value.type = JsonType::kObject;
    SkipSpace();
    if (Peek() == '}') {
        ++at;
        return true;
    }
    while (true) {
        SkipSpace();
        // Also reached after a comma, so a trailing one as in {"a":1,} is refused.
        if (Peek() != '"') return Fail("ожидалось имя поля в кавычках");
        std::string key;
        if (!String(key)) return false;
        // A key given twice would leave readers to disagree on which counts.
        if (value.Find(key) != nullptr) return Fail(("поле \"" + key + "\" повторено").c_str());
        SkipSpace();
        if (Peek() != ':') return Fail("ожидалось двоеточие");
        ++at;
        // The key is moved only after the duplicate check above has used it.
        value.members.push_back(JsonMember{std::move(key), JsonValue{}});
        if (!Value(value.members.back().value, depth)) return false;
        SkipSpace();
        if (Peek() == ',') {
            ++at;
            continue;
        }
        if (Peek() == '}') {
            ++at;
            return true;
        }
        return Fail("ожидалась запятая или }");
    }
}

}  // namespace

// A linear search. The pointer leads into `members` and is good only while that vector stays
// unchanged.
const JsonValue *JsonValue::Find(std::string_view key) const {
    if (type != JsonType::kObject) return nullptr;
    for (const auto &[name, member] : members)
        if (name == key) return &member;
    return nullptr;
}

bool ParseJson(std::string_view text, JsonValue &value, std::string &why, int maxDepth) {
    Reader reader{text, 0, maxDepth, {}};
    // A byte-order mark is no part of JSON, but editors write one.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") reader.at = 3;
    // Parsed into a local tree and moved out at the end, so on failure the caller's `value` keeps
    // what it held.
    JsonValue parsed;
    bool ok = reader.Value(parsed, 0);
    if (ok) {
        reader.SkipSpace();
        // One value has been read; anything but white space after it, as in "1 2", is refused.
        if (!reader.AtEnd()) ok = reader.Fail("лишний текст после значения");
    }
    if (!ok) {
        why = reader.why;
        return false;
    }
    value = std::move(parsed);
    return true;
}

void AppendJsonString(std::string &out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    // No step in the header: a valid sequence advances by its length, everything else by one byte.
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = Utf8Length(text.substr(i));
            if (n == 0) {
                // One U+FFFD for each bad byte. After C3 followed by '(' the bracket is still
                // copied, since only C3 is skipped.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        ++i;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void AppendJsonNumber(std::string &out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so the result needs no check.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendJsonFixed(std::string &out, double value, int decimals) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // Too many decimals for the buffer: the shortest form is written instead, so the output still
    // holds a valid number.
    if (result.ec != std::errc()) {
        AppendJsonNumber(out, value);
        return;
    }
    out.append(buffer, result.ptr);
}
