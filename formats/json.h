// JSON as the files beside the data are written in: a reader for text that comes from
// outside and a few helpers to write it. The reader refuses, with a reason, anything
// that is not strict JSON (RFC 8259) in UTF-8, nests deeper than it allows, repeats a
// key or holds a number beyond double; it never throws and its recursion is bounded by
// the depth it allows. Numbers are read and written the same in every locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class JsonType { kNull, kBool, kNumber, kString, kArray, kObject };

struct JsonMember;

struct JsonValue {
    JsonType type = JsonType::kNull;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;     // an array's
    std::vector<JsonMember> members;  // an object's, in file order

    // The member of that name; null when this is no object or has none.
    const JsonValue *Find(std::string_view key) const;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// Deeper than this, a file is no file the program wrote.
constexpr int kJsonMaxDepth = 16;

// The whole text must be one value (white space around it allowed). False with the
// reason in words (Russian, with the byte offset) when it is not.
bool ParseJson(std::string_view text, JsonValue &value, std::string &why,
               int maxDepth = kJsonMaxDepth);

// Appends `text` as a JSON string, quoted and escaped. Bytes that are not UTF-8 become
// U+FFFD, so that what is written can always be read back.
void AppendJsonString(std::string &out, std::string_view text);
// Appends the shortest text that reads back as the same double; null for a NaN or an
// infinity, which JSON cannot hold.
void AppendJsonNumber(std::string &out, double value);
// `value` with exactly `decimals` digits after the point (null when not finite).
void AppendJsonFixed(std::string &out, double value, int decimals);
