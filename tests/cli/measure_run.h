// qarn_cli measure run as a process and its JSON read back, for the tests that hold its
// figures against what the emulator was told to do.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/json.h"
#include "tests/cli/cli_run.h"

namespace clitest {

// The JSON report of a measure run; an empty object when it did not run or is no JSON.
inline JsonValue MeasureJson(std::vector<std::string> args, int expectedExit = 0) {
    args.insert(args.begin(), "measure");
    args.push_back("--json");
    const testsupport::CommandResult r = Cli(args);
    EXPECT_EQ(r.exitCode, expectedExit) << r.output;
    JsonValue report;
    std::string why;
    EXPECT_TRUE(ParseJson(r.output, report, why)) << why << "\n" << r.output;
    return report;
}

// The first channel's figure of that name: its value, or NaN when it has none.
inline double FigureOf(const JsonValue &report, const std::string &name, int channelIndex = 0) {
    const JsonValue *channels = report.Find("channels");
    if (channels == nullptr || channels->items.size() <= std::size_t(channelIndex)) return NAN;
    const JsonValue *figures = channels->items[std::size_t(channelIndex)].Find("figures");
    const JsonValue *figure = figures == nullptr ? nullptr : figures->Find(name);
    const JsonValue *value = figure == nullptr ? nullptr : figure->Find("value");
    return value != nullptr && value->type == JsonType::kNumber ? value->number : NAN;
}

// A number from the emulator's IMPAIRMENT lines: the value after `key=` on the first
// line holding `part`.
inline double GroundTruth(const std::vector<std::string> &trace, const std::string &part,
                          const std::string &key) {
    for (const std::string &line : trace) {
        if (line.rfind("IMPAIRMENT ", 0) != 0 || line.find(part) == std::string::npos) continue;
        const std::size_t at = line.find(" " + key + "=");
        if (at == std::string::npos) continue;
        return std::stod(line.substr(at + key.size() + 2));
    }
    return NAN;
}

}  // namespace clitest
