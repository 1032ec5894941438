// How a check says no, wherever outside input is checked: the reason, when the caller
// asked for one, and false.
#pragma once

#include <string>
#include <utility>

namespace qarn::devlink {

inline bool Refuse(std::string *why, std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return false;
}

}  // namespace qarn::devlink
