// Arbitrary words as qarn_cli's command line, NUL-separated, with no module anywhere:
// the tool never crashes and ends with one of its exit codes, 0 only when help was
// asked for, and it writes no file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

constexpr std::size_t kMostWords = 24;

std::string gDir;

void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(gDir, ignored);
}

void Prepare() {
    // An empty device directory of our own: every slot answers that nothing is there.
    char dir[] = "/tmp/qarn_cli_fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    gDir = dir;
    setenv("ORVDEV_DIR", (gDir + "/devices").c_str(), 1);
    std::atexit(RemoveScratch);
}

bool Exists(const std::string &path) {
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(path, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (gDir.empty()) Prepare();
    std::vector<std::string> words = {"qarn_cli"};
    std::string word;
    for (std::size_t i = 0; i < size && words.size() <= kMostWords; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty() && words.size() <= kMostWords) words.push_back(word);
    std::vector<char *> argv;
    bool help = false;
    std::string out;  // the file an acquire would write
    for (std::size_t i = 0; i < words.size(); ++i) {
        argv.push_back(words[i].data());
        help = help || words[i] == "--help" || words[i] == "-h";
        if (words[i] == "--out" && i + 1 < words.size()) out = words[i + 1];
    }
    argv.push_back(nullptr);
    const bool existed = Exists(out);

    const int code = qarn::cli::RunCli(static_cast<int>(words.size()), argv.data());
    std::fflush(stdout);
    if (code != qarn::cli::kExitOk && code != qarn::cli::kExitFailed &&
        code != qarn::cli::kExitUsage)
        std::abort();
    if (code == qarn::cli::kExitOk && !help) std::abort();
    if (!existed && Exists(out)) std::abort();
    return 0;
}
