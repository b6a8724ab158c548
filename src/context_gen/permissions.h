// The permission names of the framework's built-in commands, as the
// capability files in config/capabilities use them, and their resolution
// into the command keys ("plugin:<plugin>|<command>") the framework checks.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace hushcurtain_context_gen {

// Adds the command keys that `permission` allows to `out`; a permission set
// adds those of every permission it includes. False for an unknown name.
bool resolve_permission(std::string_view permission, std::set<std::string>& out);

}  // namespace hushcurtain_context_gen
