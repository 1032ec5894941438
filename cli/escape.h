// Text from outside (a module's name) made safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace qarn::cli {

// Printable UTF-8 stays as it is; control characters (escape sequences among them),
// bytes that are not UTF-8 and the backslash itself become \xHH (\\ for a backslash),
// so that nothing a module sends can drive the terminal.
std::string Escaped(std::string_view text);

}  // namespace qarn::cli
