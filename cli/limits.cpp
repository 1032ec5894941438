/*
 * Turns a JSON file of bounds into a list of limits and holds measured figures against them. Names
 * are matched to rows of the measurement table while the file is read, so a later check just calls
 * the row's value function. Each check keeps a pointer to its limit, so the list must stay in
 * place, neither resized nor destroyed, for as long as the checks are used.
 */
#include "cli/limits.h"

#include <cmath>
#include <cstring>

#include "formats/data_meta.h"
#include "formats/file_error.h"
#include "formats/file_read.h"
#include "formats/json.h"

namespace qarn::cli {
namespace {

std::string Number(double value) {
    std::string text;
    AppendJsonNumber(text, value);
    return text;
}

bool ReadText(const std::string &path, std::string &text, std::string &error) {
    int why = 0;
    const int fd = OpenForReading(path.c_str(), &why);
    if (fd < 0) {
        error = "cannot read the limits " + path + ": " +
                (why == kNotRegularFile ? "not a regular file" : std::strerror(why));
        return false;
    }
    // One byte more than the allowed size is asked for, so a file that is too large shows itself
    // by filling that byte.
    text.assign(kDataMetaMaxBytes + 1, '\0');
    const long long got = ReadUpTo(fd, text.data(), text.size(), &why);
    CloseFile(fd);
    // The test for a negative count comes first, since the cast would turn -1 into a huge size.
    if (got < 0 || static_cast<std::size_t>(got) > kDataMetaMaxBytes) {
        error = "cannot read the limits " + path + ": " +
                (got < 0 ? std::string(std::strerror(why)) : "larger than 64 KiB");
        return false;
    }
    text.resize(static_cast<std::size_t>(got));
    return true;
}

}  // namespace

// Use `limits` only after true: a file that cannot be read or parsed leaves the old contents, and
// a bad entry leaves the limits read before it.
bool ReadLimits(const std::string &path, std::vector<Limit> &limits, std::string &error) {
    std::string text;
    if (!ReadText(path, text, error)) return false;
    JsonValue root;
    std::string why;
    if (!ParseJson(text, root, why)) {
        error = "the limits " + path + " are no JSON: " + why;
        return false;
    }
    if (root.type != JsonType::kObject || root.members.empty()) {
        error = "the limits " + path + " must be an object of figures";
        return false;
    }
    limits.clear();
    for (const auto &[name, bounds] : root.members) {
        Limit limit;
        // An unknown name is an error, so a misspelt figure cannot drop out of the acceptance
        // unnoticed.
        limit.row = measure::FindFigureRow(name);
        if (limit.row == nullptr) {
            error = "the limits name \"" + name + "\", which the measurement has not";
            return false;
        }
        if (bounds.type != JsonType::kObject || bounds.members.empty()) {
            error = "limit " + name + ": give min, max or max_abs";
            return false;
        }
        for (const auto &[bound, value] : bounds.members) {
            // One pointer picks the field to fill, so the type check and the assignment below
            // serve all three names, and null stands for an unknown one.
            std::optional<double> *slot = bound == "min"       ? &limit.min
                                          : bound == "max"     ? &limit.max
                                          : bound == "max_abs" ? &limit.maxAbs
                                                               : nullptr;
            if (slot == nullptr || value.type != JsonType::kNumber) {
                error = "limit " + name + ": \"" + bound +
                        "\" must be min, max or max_abs with a number";
                return false;
            }
            *slot = value.number;
        }
        limits.push_back(limit);
    }
    return true;
}

LimitCheck CheckLimit(const Limit &limit, int channel, const measure::Measurement &m,
                      const measure::Scale &scale) {
    LimitCheck check;
    check.channel = channel;
    check.limit = &limit;
    check.value = limit.row->value(m, scale);
    // Returns with `pass` still false, before the number of an invalid figure is compared with
    // anything.
    if (!check.value.valid()) {
        check.why = std::string("no value: ") + measure::ReasonCode(check.value.reason);
        return check;
    }
    const double v = check.value.value;
    // The bounds are inclusive: with min 70, a value of 70 passes and 69.9 gives "below 70". Only
    // the first broken bound is reported, in the order min, max, max_abs.
    if (limit.min && v < *limit.min)
        check.why = "below " + Number(*limit.min);
    else if (limit.max && v > *limit.max)
        check.why = "above " + Number(*limit.max);
    else if (limit.maxAbs && std::fabs(v) > *limit.maxAbs)
        check.why = "beyond +-" + Number(*limit.maxAbs);
    // An empty reason is what counts as a pass, so a new kind of bound must set `why` when it
    // fails.
    check.pass = check.why.empty();
    return check;
}

std::string BoundsText(const Limit &limit) {
    std::string text;
    auto add = [&](const char *name, const std::optional<double> &v) {
        if (!v) return;
        if (!text.empty()) text += ", ";
        text += std::string(name) + " " + Number(*v);
    };
    add("min", limit.min);
    add("max", limit.max);
    add("max_abs", limit.maxAbs);
    return text;
}

}  // namespace qarn::cli
