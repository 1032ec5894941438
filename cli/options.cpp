/*
 * Turns argv into a command, options and plain words, then checks them in stages. SplitArguments
 * knows only the syntax and keeps values as text; CheckShape compares the result with what one
 * command accepts; the Parse functions and SlotOption convert the text to numbers within bounds. A
 * stage that fails returns false and leaves a sentence in error for the user.
 */
#include "cli/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace qarn::cli {

namespace {

// Options that stand alone; every other option takes the next word as its value.
bool IsFlag(const std::string &word) {
    // A flag missing here would swallow the next word: "--json --channel 2" would store
    // "--channel" as the value of --json.
    return word == "--json" || word == "--per-code";
}

}  // namespace

bool SplitArguments(int argc, char **argv, Arguments &args, std::string &error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            // The scan goes on after this, so a malformed option later in the line still fails the
            // split.
            args.help = true;
        } else if (IsFlag(word)) {
            // emplace inserts nothing when the name is already present, and its second member then
            // reports the repeat.
            if (!args.options.emplace(word, "").second) {
                error = "option " + word + " given twice";
                return false;
            }
        } else if (word.rfind("--", 0) == 0) {
            if (i + 1 >= argc) {
                error = "option " + word + " needs a value";
                return false;
            }
            // The next word is taken whatever it looks like, so a negative value such as "--delay
            // -1" gets through to the command's own checks.
            if (!args.options.emplace(word, argv[++i]).second) {
                error = "option " + word + " given twice";
                return false;
            }
        } else if (args.command.empty()) {
            // The first plain word is the command, even after options. A single dash does not make
            // an option: "dac -5" leaves "-5" in words.
            args.command = word;
        } else {
            args.words.push_back(word);
        }
    }
    return true;
}

bool CheckShape(const Arguments &args, const std::vector<std::string> &allowed,
                std::size_t wordCount, std::string &error) {
    for (const auto &[name, value] : args.options) {
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            error = "unknown option " + name + " for " + args.command;
            return false;
        }
    }
    if (args.words.size() != wordCount) {
        error = args.command + " takes " + std::to_string(wordCount) + " argument" +
                (wordCount == 1 ? "" : "s") + ", not " + std::to_string(args.words.size());
        return false;
    }
    return true;
}

bool ParseInteger(const std::string &text, long min, long max, const std::string &what, long &value,
                  std::string &error) {
    // Base 10 unless marked hexadecimal: "010" is ten, not an octal eight.
    const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    const char *begin = text.c_str() + (hex ? 2 : 0);
    char *end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long parsed = std::strtol(begin, &end, hex ? 16 : 10);
    // strtol by itself skips leading blanks, takes a plus sign and stops at the first foreign
    // character. These tests refuse " 5", "+5", "5x", "0x-5" and the empty text, but let "-5"
    // through.
    const bool whole = *begin != '\0' && !std::isspace(static_cast<unsigned char>(*begin)) &&
                       *begin != '+' && !(hex && *begin == '-') && *end == '\0';
    if (!whole || errno == ERANGE || parsed < min || parsed > max) {
        error = what + " must be an integer from " + std::to_string(min) + " to " +
                std::to_string(max) + ", not \"" + text + "\"";
        return false;
    }
    value = parsed;
    return true;
}

namespace {

bool ParseReal(const std::string &text, double &value) {
    char *end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", which isfinite turns away. Unlike in ParseInteger, value
    // is overwritten even when the result is false.
    return !text.empty() && !std::isspace(static_cast<unsigned char>(text[0])) && *end == '\0' &&
           errno != ERANGE && std::isfinite(value);
}

}  // namespace

bool ParsePositive(const std::string &text, const std::string &what, double &value,
                   std::string &error) {
    if (ParseReal(text, value) && value > 0) return true;
    error = what + " must be a positive number, not \"" + text + "\"";
    return false;
}

bool ParseNonNegative(const std::string &text, const std::string &what, double &value,
                      std::string &error) {
    if (ParseReal(text, value) && value >= 0) return true;
    error = what + " must be a number of at least 0, not \"" + text + "\"";
    return false;
}

bool ParseList(const std::string &text, long min, long max, const std::string &what,
               std::vector<long> &values, std::string &error) {
    values.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For "0,2,5" the items start at 0, 2 and 4. After the last comma the length runs past the
        // end, and substr cuts it to the rest of the text.
        const std::string item = text.substr(start, comma - start);
        long value = 0;
        // An empty item fails here, which refuses "", "0,,2" and "0,". Repeated numbers are kept,
        // in the order given.
        if (!ParseInteger(item, min, max, what, value, error)) return false;
        values.push_back(value);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool SlotOption(const Arguments &args, int &slot, std::string &error) {
    slot = -1;
    auto it = args.options.find("--slot");
    if (it == args.options.end()) return true;
    long value = 0;
    if (!ParseInteger(it->second, 0, 127, "slot", value, error)) return false;
    slot = static_cast<int>(value);
    return true;
}

}  // namespace qarn::cli
