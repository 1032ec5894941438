// The command line: a command word, then "--name value" options and plain words.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qarn::cli {

struct Arguments {
    std::string command;
    std::map<std::string, std::string> options;  // "--rate" -> "120"; a flag ("--json") -> ""
    std::vector<std::string> words;              // what is not an option
    bool help = false;
};

// Splits argv; false with a message for an option without a value or given twice.
// --json and --per-code are flags and take no value.
bool SplitArguments(int argc, char **argv, Arguments &args, std::string &error);

// Refuses options the command does not take and the wrong number of plain words.
bool CheckShape(const Arguments &args, const std::vector<std::string> &allowed,
                std::size_t wordCount, std::string &error);

// Whole-text numbers in a range; decimal or 0x hexadecimal integers.
bool ParseInteger(const std::string &text, long min, long max, const std::string &what, long &value,
                  std::string &error);
bool ParsePositive(const std::string &text, const std::string &what, double &value,
                   std::string &error);
bool ParseNonNegative(const std::string &text, const std::string &what, double &value,
                      std::string &error);
// "0,2,5": integers in a range, at least one.
bool ParseList(const std::string &text, long min, long max, const std::string &what,
               std::vector<long> &values, std::string &error);

// --slot N when given (0..127), else -1: the first slot with a module.
bool SlotOption(const Arguments &args, int &slot, std::string &error);

}  // namespace qarn::cli
