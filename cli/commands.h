// The commands of qarn_cli. Each returns the process exit code: 0 done, 1 the module
// failed or is missing, 2 bad arguments (refused before the module is touched).
#pragma once

#include "cli/options.h"

namespace qarn::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The whole tool: argv as main gets it, the exit code back.
int RunCli(int argc, char **argv);

// Prints "qarn_cli: <message>" on standard error and gives back `code`.
int Complain(int code, const std::string &message);

int ListCommand(const Arguments &args);
int AcquireCommand(const Arguments &args);
int MeasureCommand(const Arguments &args);
int SampleCommand(const Arguments &args);
int TtlInCommand(const Arguments &args);
int TtlOutCommand(const Arguments &args);
int DacCommand(const Arguments &args);

}  // namespace qarn::cli
