/*
 * Passes the arguments after the program name to RunEmulator.
 */
#include <string>
#include <vector>

#include "emulator/run.h"

int main(int argc, char **argv) {
    return qarn::emu::RunEmulator(std::vector<std::string>(argv + 1, argv + argc));
}
