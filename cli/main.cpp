// qarn_cli: the module's everyday actions from a shell, through the wrapper library.
#include "cli/commands.h"

int main(int argc, char **argv) {
    return qarn::cli::RunCli(argc, argv);
}
