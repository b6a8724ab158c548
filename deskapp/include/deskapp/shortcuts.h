// System-wide keyboard shortcuts (the global-shortcut plugin). Turning the
// accelerator text ("CommandOrControl+Shift+L") into a Shortcut is the
// caller's job; this service registers key combinations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "deskapp/result.h"

namespace deskapp {

class App;
namespace detail {
class AppCore;
}

namespace modifiers {
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kControl = 2;
inline constexpr std::uint8_t kAlt = 4;    // Option on macOS
inline constexpr std::uint8_t kSuper = 8;  // Command on macOS
}  // namespace modifiers

// A key combination: modifier bits and one key, named by its W3C UI Events
// `code` ("KeyL", "Digit1", "F5", "Space", "ArrowUp"...).
struct Shortcut {
  std::uint8_t mods = 0;
  std::string key;

  bool operator==(const Shortcut&) const = default;
  // "Super+Shift+KeyL": modifiers in the order Shift, Control, Alt, Super.
  std::string to_string() const;
};

// True for a key code the service can register.
bool is_supported_key(std::string_view code);
// Every key code the service can register: KeyA-KeyZ, Digit0-Digit9,
// Numpad0-Numpad9, F1-F24, then the named keys ("Space", "ArrowUp"...).
std::vector<std::string> supported_key_codes();

enum class ShortcutState { kPressed, kReleased };

using ShortcutHandler = std::function<void(const App&, const Shortcut&, ShortcutState)>;

// Handle on the app's global-shortcut service (App::global_shortcut()).
// Registering and unregistering run on the main thread only; handlers run on
// the main thread. Without the plugin every operation answers kUnsupported.
class GlobalShortcuts {
 public:
  // kInUse when this app or another program already holds the combination;
  // kUnsupported for an unknown key; kInvalidArgument for unknown modifier bits.
  Status register_shortcut(const Shortcut& shortcut, ShortcutHandler handler) const;
  // kNotFound when this app has not registered it.
  Status unregister(const Shortcut& shortcut) const;
  // Registered by this app (any thread).
  bool is_registered(const Shortcut& shortcut) const;

 private:
  friend class App;
  explicit GlobalShortcuts(std::weak_ptr<detail::AppCore> core) : core_(std::move(core)) {}
  std::weak_ptr<detail::AppCore> core_;
};

}  // namespace deskapp
