#include "core/core_impl/password_unlock.h"

#include "core/core_impl/utf8_text.h"
#include "core/models/secrets.h"

namespace curtain_core::core_impl::password_unlock {

namespace {

using traits::UnlockOutcome;

bool is_printable(char32_t cp) {
  return (cp >= 32 && cp <= 126) || cp >= 160;
}

UnlockOutcome wrong() {
  return UnlockOutcome::failed(Text(kWrongPasswordKey));
}

UnlockOutcome unlocked() {
  return UnlockOutcome::unlocked(Text(kUnlockMethodKey));
}

}  // namespace

std::string printable_characters(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    const utf8::Step step = utf8::decode_front(text);
    if (step.valid && is_printable(step.code_point)) kept.append(text.substr(0, step.length));
    text.remove_prefix(step.length);
  }
  return kept;
}

bool PasswordUnlockStrategy::is_enabled(const models::CurtainSettings& settings) const {
  return settings.unlock.pin_enabled;
}

void PasswordUnlockStrategy::reset() {
  buffer_.clear();
  blind_miss_ = false;
}

UnlockOutcome PasswordUnlockStrategy::on_key_input(const std::string& code, const std::string& text,
                                                   const traits::UnlockContext& context) {
  if (code == "Enter" || code == "NumpadEnter") return on_enter(context);
  if (code == "Space" && buffer_.empty()) return UnlockOutcome::prompt(true);
  if (code == "Escape") return on_escape();
  if (code == "Backspace") return on_backspace();
  return on_character(text, context);
}

UnlockOutcome PasswordUnlockStrategy::on_enter(const traits::UnlockContext& context) {
  if (buffer_.empty()) return UnlockOutcome::prompt(true);
  const bool match = models::secrets::secret_matches(buffer_, context.password_hash);
  reset();
  return match ? unlocked() : wrong();
}

UnlockOutcome PasswordUnlockStrategy::on_escape() {
  const bool missed = blind_miss_;
  reset();
  return missed ? wrong() : UnlockOutcome::prompt(false);
}

UnlockOutcome PasswordUnlockStrategy::on_backspace() {
  buffer_.resize(utf8::last_code_point_start(buffer_));
  const bool missed = blind_miss_;
  blind_miss_ = false;
  return missed ? wrong() : UnlockOutcome::progress();
}

UnlockOutcome PasswordUnlockStrategy::on_character(const std::string& text,
                                                   const traits::UnlockContext& context) {
  const std::string kept = printable_characters(text);
  if (kept.empty()) return UnlockOutcome::ignored();
  if (buffer_.size() + kept.size() > kBufferLimit) {
    reset();
    return wrong();
  }
  buffer_ += kept;
  if (context.settings.unlock.stealth_blind_pin && buffer_.size() >= kBlindMinBytes) {
    if (models::secrets::secret_matches(buffer_, context.password_hash)) {
      reset();
      return unlocked();
    }
    blind_miss_ = true;
  }
  return UnlockOutcome::progress();
}

}  // namespace curtain_core::core_impl::password_unlock
