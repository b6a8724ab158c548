// The core unlock strategy: gathers the characters typed on the locked
// screens and compares the salted hash of what was typed with the stored
// password hash. Enter confirms; in blind mode ("stealthBlindPin") the lock
// opens as soon as the typed text matches, without Enter and without a box.
//
// What was typed is hashed exactly as typed (no trimming): a blank typed
// on the lock screen is part of the password there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/engine/traits.h"

namespace curtain_core::core_impl::password_unlock {

inline constexpr const char* kStrategyId = "core.password_unlock";
inline constexpr const char* kDisplayNameKey = "backend:plugin.password";
inline constexpr const char* kUnlockMethodKey = "backend:method.password";
inline constexpr const char* kWrongPasswordKey = "backend:password.wrong";
// Bytes the buffer may hold; one more is a failed attempt.
inline constexpr std::size_t kBufferLimit = 32;
// Blind mode compares from this many bytes on.
inline constexpr std::size_t kBlindMinBytes = 4;

// Called with the engine mutex held; keeps no lock of its own.
class PasswordUnlockStrategy final : public traits::UnlockStrategy {
 public:
  std::string id() const override { return kStrategyId; }
  Text display_name() const override { return Text(kDisplayNameKey); }
  std::string source() const override { return "core"; }
  bool is_enabled(const models::CurtainSettings& settings) const override;
  void reset() override;
  traits::UnlockOutcome on_key_input(const std::string& code, const std::string& text,
                                     const traits::UnlockContext& context) override;
  // Always reported, 0 when nothing is typed.
  std::optional<std::size_t> password_buffer_len() const override { return buffer_.size(); }

 private:
  traits::UnlockOutcome on_enter(const traits::UnlockContext& context);
  traits::UnlockOutcome on_escape();
  traits::UnlockOutcome on_backspace();
  traits::UnlockOutcome on_character(const std::string& text, const traits::UnlockContext& context);

  std::string buffer_;  // well-formed UTF-8, at most kBufferLimit bytes
  // Blind mode compared the buffer and missed: the next Escape or Backspace
  // counts as a failed attempt.
  bool blind_miss_ = false;
};

// The characters of typed text that may enter a password: code points 32 to
// 126 and from 160 on. Control characters and invalid bytes are dropped.
std::string printable_characters(std::string_view text);

}  // namespace curtain_core::core_impl::password_unlock
