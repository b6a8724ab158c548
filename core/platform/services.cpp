#include "core/platform/services.h"

#include "core/native/services.h"
#include "core/native/utf8.h"
#include "core/util/unicode.h"

namespace curtain_core::platform {

CursorPosition get_cursor_pos() {
  // The native call always writes both values, (0, 0) when it has none.
  CursorPosition pos{400, 300};
  hush_macos_get_cursor_pos(&pos.x, &pos.y);
  return pos;
}

bool check_accessibility(bool prompt) {
  return hush_macos_check_accessibility(prompt ? 1 : 0);
}

bool can_use_biometrics() {
  return hush_macos_can_use_biometrics();
}

std::string biometric_prompt_reason(std::string_view reason) {
  if (util::is_blank(reason)) return std::string(kBiometricDefaultReason);
  // A zero character would cut the prompt text short.
  if (reason.find('\0') != std::string_view::npos) return std::string(kBiometricFallbackReason);
  return std::string(reason);
}

void authenticate_biometrics_async(std::string_view reason, BiometricCompletion completion) {
  // Owned by the native call from here on; bio_trampoline takes it back.
  auto* holder = new BiometricCompletion(std::move(completion));
  const std::string text = biometric_prompt_reason(reason);
  hush_macos_authenticate_biometrics(text.c_str(), &bio_trampoline, holder);
}

void bio_trampoline(void* user, std::int32_t success, const char* message) noexcept {
  if (user == nullptr) return;
  std::unique_ptr<BiometricCompletion> holder(static_cast<BiometricCompletion*>(user));
  std::string text;
  if (message != nullptr) {
    text = message;
    if (!util::is_valid_utf8(text)) text = curtain_native::valid_utf8(text);
  }
  (*holder)(success != 0, std::move(text));
}

bool set_keep_awake(bool enable) {
  return hush_macos_set_keep_awake(enable);
}

bool screen_locked() {
  return hush_macos_screen_locked();
}

BatteryStatus get_battery_status() {
  BatteryStatus status;
  status.percent = hush_macos_get_battery_percent(&status.on_ac);
  return status;
}

}  // namespace curtain_core::platform
