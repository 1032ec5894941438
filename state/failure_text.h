// Failures in words, for the status line beside the lights.
#pragma once

#include <string>

#include "platform/kernel/kernel.h"

// What the user sees whenever there is no identified module to talk to.
extern const char *const kNoModuleText;

// Why a module action failed: kNoModuleText while no module is open and identified,
// else "<action>: <reason>", the reason taken from the error the module library left
// (GetLastError right after the failed call).
std::string ModuleFailure(const char *action, DWORD error);

// What opening the module found: it, one of another name (in ModuleName), or none.
std::string ModuleFoundText();

// The reason alone, for an error the kernel layer or the module library left.
std::string ErrorReason(DWORD error);

// Milliseconds as seconds with a decimal comma and two places ("2,07").
std::string SecondsText(DWORD milliseconds);

// "1 точка", "3 точки", "5 точек".
std::string PointsText(long long points);
