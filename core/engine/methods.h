// The unlock methods the engine records as the `method` of a session's
// "unlocked" event, and the messages its unlock paths answer with.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/models/text.h"

namespace curtain_core::engine {

namespace methods {
inline constexpr const char* kTouchIdName = "Touch ID";

inline Text password() {
  return Text("backend:method.password");
}
inline Text no_password() {
  return Text("backend:method.noPassword");
}
inline Text any_key() {
  return Text("backend:method.anyKey");
}
inline Text recovery_code() {
  return Text("backend:method.recoveryCode");
}
inline Text biometrics() {
  return Text("backend:method.biometrics").with("name", kTouchIdName);
}
inline Text preview_ended() {
  return Text("backend:method.previewEnded");
}
inline Text system_lock() {
  return Text("backend:method.systemLock");
}
inline Text app_quit() {
  return Text("backend:method.appQuit");
}
}  // namespace methods

namespace messages {
// A display that a strategy requires is missing: its labels joined by " / ".
inline Text reconnect(const std::vector<std::string>& names) {
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += " / ";  // also around an empty label
    joined += names[i];
  }
  return Text("backend:unlock.reconnect").with("names", std::move(joined));
}
inline Text wrong_password() {
  return Text("backend:password.wrong");
}
}  // namespace messages

}  // namespace curtain_core::engine
