// The program's command line: the window takes no options; --version and --help answer
// on the terminal (a packaged program is asked them), and --print-paths, for tests,
// says where the program would find its panel file and keep its settings.
#pragma once

// The exit status when the command line was answered (0) or refused (2); -1 when it is
// empty and the program should start its window.
int ReadCommandLine(int argc, char **argv);
