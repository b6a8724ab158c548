// Small system services for the engine: the pointer position, Accessibility
// trust, Touch ID, keep-awake assertions, the system's own lock screen and
// the battery. None reports an error: each degrades to a fixed default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace curtain_core::platform {

// Global points, origin at the top left of the main display.
struct CursorPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// The pointer position; (0, 0) when the system cannot give one.
CursorPosition get_cursor_pos();

// Whether the process is trusted for Accessibility. With prompt, also opens
// the Accessibility list of the system settings (every time), or lets the
// system show its own trust prompt when that page cannot be opened; call it
// so only from the main thread.
bool check_accessibility(bool prompt = false);

// Whether Touch ID can be evaluated now.
bool can_use_biometrics();

// The completion of a Touch ID prompt: called once, with the success flag and
// the system's message (empty on success or when the system gave none),
// possibly on another thread. Move-only; holds any callable of that form.
class BiometricCompletion {
 public:
  BiometricCompletion() = default;
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, BiometricCompletion> &&
           std::is_invocable_v<std::decay_t<F>&, bool, std::string>) BiometricCompletion(F&& f)
      : impl_(std::make_unique<Impl<std::decay_t<F>>>(std::forward<F>(f))) {}

  explicit operator bool() const { return impl_ != nullptr; }
  void operator()(bool success, std::string message) {
    if (impl_) impl_->call(success, std::move(message));
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void call(bool success, std::string message) = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F f) : fn(std::move(f)) {}
    void call(bool success, std::string message) override { fn(success, std::move(message)); }
    F fn;
  };
  std::unique_ptr<Base> impl_;
};

inline constexpr std::string_view kBiometricDefaultReason = "HushCurtain";
inline constexpr std::string_view kBiometricFallbackReason = "Unlock Curtain";

// The prompt text: the product name for a blank reason, "Unlock Curtain" for
// one with a zero character, else the reason exactly as given.
std::string biometric_prompt_reason(std::string_view reason);

// Shows the Touch ID prompt and returns once it is started or has already
// answered. When Touch ID cannot be evaluated the completion runs on the
// calling thread before this returns; otherwise later, on a system thread.
// Do not hold across this call a lock that the completion takes.
void authenticate_biometrics_async(std::string_view reason, BiometricCompletion completion);

// The native reply of a prompt: user is the completion holder that
// authenticate_biometrics_async made (null does nothing). Takes it back,
// calls the completion once and frees the holder. An exception that escapes
// the completion ends the process.
void bio_trampoline(void* user, std::int32_t success, const char* message) noexcept;

// enable: holds the display and system idle-sleep assertions (true when at
// least one is held; enabling again does nothing and answers true).
// disable: releases them (true when they were held). Callers serialise.
bool set_keep_awake(bool enable);

// Whether the system's own lock screen is up.
bool screen_locked();

struct BatteryStatus {
  std::int32_t percent = 100;
  bool on_ac = true;
  friend bool operator==(const BatteryStatus&, const BatteryStatus&) = default;
};

// The charge of the first described power source and whether the machine
// runs on mains power; 100 percent on AC when there is nothing to read.
BatteryStatus get_battery_status();

}  // namespace curtain_core::platform
