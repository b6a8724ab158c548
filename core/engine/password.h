// The password rules shared by the unlock paths and the commands: checking
// the current password and changing it, both through the attempt limiter.
// Passwords that arrive as text (the main window, an agent) are trimmed;
// keys typed on the lock screen are not (that is the password strategy's
// business).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/engine/attempt_limiter.h"
#include "core/models/disk.h"
#include "core/util/clock.h"

namespace curtain_core::password {

// A new password needs at least this many bytes after trimming.
inline constexpr std::size_t kMinPasswordBytes = 4;

// Whether the input, without surrounding white space, hashes to the stored
// password hash (never true when none is stored).
bool check_current(std::string_view input, const models::PersistedDiskData& disk);

// Sets the trimmed new password as the stored hash and marks the settings'
// password as set. When a password is stored the current one (absent counts
// as empty) is checked first through the limiter, whose error is returned
// as it is. The caller saves the config file.
Result<void> change(models::PersistedDiskData& disk, attempts::AttemptLimiter& limiter,
                    const std::optional<std::string>& current, std::string_view new_password,
                    util::MonotonicTime now);

}  // namespace curtain_core::password
