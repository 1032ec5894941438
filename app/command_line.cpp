/*
 * Answers terminal options before a window exists and reduces the command line to one number,
 * either kStartWindow or an exit status. Answers go to stdout and refusals to stderr. PrintPaths
 * runs the same look-up as a normal start, so it reports the paths the window would use.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "app/program_paths.h"
#include "state/shared_state.h"

namespace {

// Negative, so it cannot be mistaken for an exit status: main returns any status of 0 or more.
constexpr int kStartWindow = -1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: qarn_test [--version | --help]\n"
    "\n"
    "The test and demonstration program of the Qarn module: one window, every setting on\n"
    "its panel. Without a module, start the emulated one first (qarn_emulator --help).\n"
    "\n"
    "Installed, the program keeps its panel settings in\n"
    "$XDG_CONFIG_HOME/qarn_test/qarntest.cfg, else ~/.config/qarn_test/qarntest.cfg;\n"
    "run from its build tree, in qarntest.cfg beside the program.\n";

// Found as start-up finds them, on a platform without windows: nothing is shown.
int PrintPaths() {
    // Set ahead of the look-up because Qt reads it when the application object is created; the
    // final 1 replaces a value the user has set.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (FindProgramPaths() != 0) {
        std::fputs("qarn_test: the program file qarn_test was not found\n", stderr);
        return 1;
    }
    // Read after the look-up, which makes the program's directory current in a build tree.
    char current[1024];
    if (getcwd(current, sizeof current) == nullptr) current[0] = '\0';
    std::printf("panel file: %s\nsettings file: %s\nworking directory: %s\n", panel_file, cfg_file,
                current);
    return 0;
}

}  // namespace

int ReadCommandLine(int argc, char **argv) {
    if (argc <= 1) return kStartWindow;
    const char *option = argv[1];
    if (argc == 2 && std::strcmp(option, "--version") == 0) {
        std::printf("qarn_test %s\n", QARN_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(option, "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(option, "--print-paths") == 0) return PrintPaths();
    // Two options, such as --version --help, give argc 3, match none of the tests above and end
    // here with status 2.
    if (argc > 2)
        std::fputs("qarn_test: one option at most\n", stderr);
    else
        std::fprintf(stderr, "qarn_test: unknown option \"%s\"\n", option);
    std::fputs("Try qarn_test --help.\n", stderr);
    return kExitUsage;
}
