// The JSON reader against texts from outside, and the writer read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "formats/json.h"

namespace {

// Names the cases of a table after their `name` member.
struct ByName {
    // The case type is deduced from the table. The names end up in test names, so they must be
    // unique and free of spaces and punctuation other than underscores.
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &c) const {
        return c.param.name;
    }
};

struct Refused {
    const char *name;
    std::string text;
};

void PrintTo(const Refused &c, std::ostream *os) {
    *os << c.name;
}

class JsonRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(JsonRefused, WithAReasonAndTheValueUntouched) {
    JsonValue value;
    // Both the type and the text are set beforehand, so a parser that writes its result before it
    // has seen the whole input is caught by the last two checks.
    value.type = JsonType::kString;
    value.text = "before";
    std::string why;
    EXPECT_FALSE(ParseJson(GetParam().text, value, why));
    EXPECT_NE(why.find("ошибка JSON в байте"), std::string::npos) << why;
    EXPECT_EQ(value.type, JsonType::kString);
    EXPECT_EQ(value.text, "before");
}

std::string Nested(int depth) {
    // Nested(3) gives [[[]]], which is valid JSON, so depth alone decides whether it is taken.
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Some literals are built in a special way. The string with the NUL needs its length of 7, or it
// would end at the NUL. The control character is split from the b after it, which would otherwise
// be read as another hex digit. Of the bad UTF-8, C0 AF is a two-byte form of the slash, and ED A0
// 80 encodes the surrogate U+D800.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonRefused,
    ::testing::Values(
        Refused{"empty", ""}, Refused{"space_only", "  \n"}, Refused{"leading_zero", "01"},
        Refused{"bare_point", "1."}, Refused{"plus_sign", "+1"}, Refused{"hex", "0x10"},
        Refused{"no_exponent_digits", "1e"}, Refused{"nan_word", "NaN"},
        Refused{"overflow", "1e400"}, Refused{"negative_overflow", "-2e308"},
        Refused{"trailing_comma_array", "[1,]"}, Refused{"trailing_comma_object", "{\"a\": 1,}"},
        Refused{"unquoted_key", "{a: 1}"}, Refused{"single_quotes", "'a'"},
        Refused{"missing_colon", "{\"a\" 1}"}, Refused{"duplicate_key", "{\"a\": 1, \"a\": 2}"},
        Refused{"unclosed_string", "\"abc"}, Refused{"unclosed_array", "[1, 2"},
        Refused{"unknown_escape", "\"\\x41\""}, Refused{"short_unicode_escape", "\"\\u12\""},
        Refused{"lone_high_surrogate", "\"\\ud800\""},
        Refused{"lone_low_surrogate", "\"\\udc00x\""},
        Refused{"control_character", std::string("\"a\x01") + "b\""},
        Refused{"raw_newline", "\"a\nb\""}, Refused{"invalid_utf8", "\"\xff\""},
        Refused{"overlong_utf8", "\"\xc0\xaf\""}, Refused{"utf8_surrogate", "\"\xed\xa0\x80\""},
        Refused{"truncated_utf8", "\"\xd0\""}, Refused{"two_values", "1 2"},
        Refused{"garbage_after", "{} x"}, Refused{"nul_inside", std::string("[1,\0 2]", 7)},
        Refused{"misspelt_literal", "nul"}, Refused{"too_deep", Nested(kJsonMaxDepth + 1)}),
    ByName());

TEST(Json, TakesEveryKindOfValue) {
    JsonValue v;
    std::string why;
    ASSERT_TRUE(
        ParseJson(" {\"n\": -12.5e-1, \"t\": true, \"f\": false, \"z\": null,"
                  " \"s\": \"\\u0416\\ud83d\\ude00\\\"\\/\\n\", \"a\": [0, [], {}]} \n",
                  v, why))
        << why;
    ASSERT_EQ(v.type, JsonType::kObject);
    ASSERT_EQ(v.members.size(), 6u);
    EXPECT_EQ(v.members[0].name, "n");  // file order is kept
    EXPECT_DOUBLE_EQ(v.Find("n")->number, -1.25);
    EXPECT_TRUE(v.Find("t")->boolean);
    EXPECT_EQ(v.Find("f")->type, JsonType::kBool);
    EXPECT_FALSE(v.Find("f")->boolean);
    EXPECT_EQ(v.Find("z")->type, JsonType::kNull);
    // The first escape is U+0416, two bytes in UTF-8. The next two are a surrogate pair that joins
    // into the single character U+1F600, four bytes.
    EXPECT_EQ(v.Find("s")->text, "\xd0\x96\xf0\x9f\x98\x80\"/\n");
    ASSERT_EQ(v.Find("a")->items.size(), 3u);
    EXPECT_EQ(v.Find("a")->items[1].type, JsonType::kArray);
    EXPECT_EQ(v.Find("missing"), nullptr);
    // Find on a value of another type gives null instead of failing.
    EXPECT_EQ(v.Find("a")->Find("x"), nullptr);  // not an object
}

TEST(Json, NestingUpToTheLimitIsTaken) {
    JsonValue v;
    std::string why;
    // The limit itself is allowed; the too_deep case above is one level deeper and is refused.
    EXPECT_TRUE(ParseJson(Nested(kJsonMaxDepth), v, why)) << why;
}

TEST(Json, AByteOrderMarkIsPassedOver) {
    JsonValue v;
    std::string why;
    ASSERT_TRUE(ParseJson("\xEF\xBB\xBF[1]", v, why)) << why;
    EXPECT_EQ(v.items.size(), 1u);
}

TEST(Json, UnderflowIsZero) {
    JsonValue v;
    std::string why;
    ASSERT_TRUE(ParseJson("[1e-400, -0.5e-330]", v, why)) << why;
    // Numbers too small for a double become zero, while 1e400, too large for one, is refused. Zero
    // and negative zero compare equal, so either sign passes.
    EXPECT_EQ(v.items[0].number, 0.0);
    EXPECT_EQ(v.items[1].number, 0.0);
}

TEST(Json, NumbersReadBackExactly) {
    // The largest and the smallest positive double mark the ends of the range, and values such as
    // 0.1 have no exact binary form. A writer that rounded to fewer digits than a double needs
    // would fail the exact comparison below.
    for (double x : {0.0, -0.0, 1.0, 120.0, 133.33333333333334, 0.1, -2.5e-7, 1.6, 4.998046875,
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                     24000.0 / 65535.0}) {
        std::string text;
        AppendJsonNumber(text, x);
        JsonValue v;
        std::string why;
        ASSERT_TRUE(ParseJson(text, v, why)) << text << ": " << why;
        EXPECT_EQ(v.number, x) << text;
    }
}

TEST(Json, NumbersJsonCannotHoldAreNull) {
    for (double x : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        std::string a;
        std::string b;
        AppendJsonNumber(a, x);
        AppendJsonFixed(b, x, 3);
        // JSON has no notation for NaN or infinity. Writing null keeps the surrounding document
        // readable.
        EXPECT_EQ(a, "null");
        EXPECT_EQ(b, "null");
    }
    std::string fixed;
    AppendJsonFixed(fixed, 73.456789, 2);
    EXPECT_EQ(fixed, "73.46");
}

TEST(Json, StringsReadBackAndBadBytesBecomeReplacementCharacters) {
    // The literal is split after \xff because the e of "end" is a hex digit and would be taken
    // into the escape.
    const std::string text = std::string("Канал \"1\"\\\t\x01\n/") + "\xff" + "end";
    std::string json;
    AppendJsonString(json, text);
    JsonValue v;
    std::string why;
    // Parsing is itself a check on the writer, since the parser refuses raw control characters and
    // invalid UTF-8.
    ASSERT_TRUE(ParseJson(json, v, why)) << json << ": " << why;
    // The single bad byte comes back as EF BF BD, the UTF-8 form of U+FFFD, and the text around it
    // is unchanged.
    EXPECT_EQ(v.text, std::string("Канал \"1\"\\\t\x01\n/") + "\xEF\xBF\xBD" + "end");
}

}  // namespace
