#include <memory>
#include <string>

#include "core/native/services.h"
#include "core/native/utf8.h"
#include "macsim/touch_id.h"

namespace {

namespace tid = macsim::touch_id;

constexpr const char* kProductName = "HushCurtain";
constexpr const char* kUnavailable = "Biometrics unavailable";

// The reason rule (blank or NUL) belongs to the caller,
// curtain_core::platform::biometric_prompt_reason; here only a missing text
// is replaced.
std::string prompt_reason(const char* reason) {
  if (reason == nullptr) return kProductName;
  return curtain_native::valid_utf8(reason);
}

}  // namespace

extern "C" bool hush_macos_can_use_biometrics(void) {
  auto context = tid::AuthContext::create();
  tid::Error ignored;
  return context->can_evaluate_policy(tid::kPolicyDeviceOwnerAuthenticationWithBiometrics,
                                      &ignored);
}

extern "C" void hush_macos_authenticate_biometrics(const char* reason,
                                                   HushBiometricCallback callback, void* user) {
  auto context = tid::AuthContext::create();
  const std::string text = prompt_reason(reason);
  tid::Error error;
  if (context->can_evaluate_policy(tid::kPolicyDeviceOwnerAuthenticationWithBiometrics, &error)) {
    // The reply holds the context: releasing it earlier would cancel the
    // evaluation that the user is answering.
    context->evaluate_policy(
        tid::kPolicyDeviceOwnerAuthenticationWithBiometrics, text,
        [context, callback, user](bool success, const tid::Error& reply_error) {
          const std::string message = reply_error ? *reply_error : std::string();
          if (callback) callback(user, success ? 1 : 0, message.c_str());
        });
    return;
  }
  const std::string message = (error && !error->empty()) ? *error : std::string(kUnavailable);
  if (callback) callback(user, 0, message.c_str());
}
