// Why an action on the direct channel failed, in words for the status line.
#pragma once

#include <string>

// "<action>: <reason>", or, while no driver handle is open, why not and what to press.
std::string DirectChannelFailure(const char *action, const char *reason);
