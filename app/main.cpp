/*
 * Starts the window only when the command line yields a negative status.
 */
#include "app/command_line.h"
#include "app/life_cycle.h"

int main(int argc, char **argv) {
    if (const int status = ReadCommandLine(argc, argv); status >= 0) return status;
    return QarnTestMain();
}
