// The program answers --version and --help on the terminal, refuses any other option, and
// starts its window only when given none.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// An empty stdoutStart or stderrStart asks for more than a prefix: nothing at all may have been
// written to that stream.
struct LineCase {
    const char *name;
    std::vector<std::string> arguments;
    int status;
    const char *stdoutStart;  // what the answer begins with
    const char *stderrStart;
};

void PrintTo(const LineCase &c, std::ostream *os) {
    *os << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, AnswersOrRefuses) {
    const LineCase &c = GetParam();
    std::vector<std::string> words{"qarn_test"};
    // All words are in place before their addresses are taken below. A later insertion could move
    // the strings and leave argv with dangling pointers.
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    // The C and C++ standards end argv with a null pointer, which argc does not count; that is why
    // the size of `words` is passed below.
    argv.push_back(nullptr);

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = ReadCommandLine(static_cast<int>(words.size()), argv.data());
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, c.status);
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix. An empty prefix matches any text, hence the two extra checks below.
    EXPECT_EQ(out.rfind(c.stdoutStart, 0), 0u) << out;
    EXPECT_EQ(err.rfind(c.stderrStart, 0), 0u) << err;
    if (std::string(c.stdoutStart).empty()) {
        EXPECT_EQ(out, "");
    }
    if (std::string(c.stderrStart).empty()) {
        EXPECT_EQ(err, "");
    }
}

// Status -1 means no option was given and the window may start, 0 that the question was answered,
// 2 that the line was refused. The answer goes to stdout, the refusal to stderr.
const LineCase kLineCases[] = {
    {"None", {}, -1, "", ""},
    {"Version", {"--version"}, 0, "qarn_test " QARN_VERSION "\n", ""},
    {"Help", {"--help"}, 0, "usage: qarn_test [--version | --help]\n", ""},
    {"Misspelt", {"--verison"}, 2, "", "qarn_test: unknown option \"--verison\""},
    // The toolkit's own options are not read either.
    {"ToolkitOption", {"-platform"}, 2, "", "qarn_test: unknown option"},
    {"TwoOptions", {"--version", "--help"}, 2, "", "qarn_test: one option at most"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase> &p) { return p.param.name; });

}  // namespace
