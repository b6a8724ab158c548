// The login session's dictionary (the window server's view of the session,
// with the screen-locked flag among its values).
#pragma once

#include <optional>

#include "macsim/values.h"

namespace macsim::session {

inline constexpr const char* kScreenIsLockedKey = "CGSSessionScreenIsLocked";

// System face: a copy of the current session dictionary; none when there is
// no session.
std::optional<Dictionary> copy_current_dictionary();

namespace control {

void set_dictionary(std::optional<Dictionary> dictionary);
// Sets the screen-locked value (any type) in the dictionary, or removes it.
void set_screen_locked_value(std::optional<PropertyValue> value);

}  // namespace control
}  // namespace macsim::session
