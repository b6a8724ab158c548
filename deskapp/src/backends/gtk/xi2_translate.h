// Physical input of the live X11 desktop as a HID tap sees it on macOS.
// What a floated device reports through XInput 2 (the few fields of a
// device event read here, so that recorded events can be fed in) becomes
// one HID stream event: key down and up with the macOS virtual key code,
// the typed text and the modifier flags, mouse buttons with their numbers,
// moves and drags with their deltas, and scrolls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "macsim/event_tap.h"
#include "macsim/geometry.h"

namespace deskapp::gtk {

// XInput 2 event types and flags, as the protocol numbers them.
inline constexpr int kXiKeyPress = 2;
inline constexpr int kXiKeyRelease = 3;
inline constexpr int kXiButtonPress = 4;
inline constexpr int kXiButtonRelease = 5;
inline constexpr int kXiMotion = 6;
inline constexpr int kXiKeyRepeat = 1 << 16;

// The fields of one XInput 2 device event that the translation reads.
struct Xi2DeviceEvent {
  int evtype = 0;
  int deviceid = 0;
  int detail = 0;  // key code or button
  int flags = 0;
  double root_x = 0;
  double root_y = 0;
  unsigned mods = 0;   // effective modifiers
  unsigned group = 0;  // effective keyboard group
};

// The key symbol of a key code with that modifier state and group.
using KeysymLookup = std::function<std::uint32_t(int keycode, unsigned mods, unsigned group)>;
// A root-window position in global display points.
using RootToGlobal = std::function<macsim::Point(double x, double y)>;
// Where the desktop's pointer is now. Every event is placed at the one
// pointer, as on macOS (a move at the pointer moved by its delta): a
// floated device's own position drifts from it once anything else (an
// agent's input) moves the pointer.
using PointerNow = std::function<macsim::Point()>;

// The macOS virtual key code of an X key code (evdev code + 8); -1 for a
// key macOS has no code for.
int macos_key_code(int x_keycode);
// macOS event flags of X modifier state: Shift, Lock, Control, Mod1 (Alt
// as Option) and Mod4 (Super as Command).
std::uint64_t macos_flags(unsigned mods);
// What a key symbol types, as macOS reports it (Backspace types DEL);
// empty for keys that type nothing.
std::u16string keysym_text(std::uint32_t keysym);

class Xi2Translator {
 public:
  Xi2Translator(KeysymLookup keysyms, RootToGlobal to_global, PointerNow pointer_now);

  // The HID event of one device event; none for what a tap does not see
  // (the release of a scroll button, an unknown type).
  std::optional<macsim::events::Event> translate(const Xi2DeviceEvent& event);
  // Forgets what was known of a device (gone, or attached again).
  void forget(int deviceid);
  // Where a pointer device is now (root position): its next move has a delta.
  void place(int deviceid, double root_x, double root_y);

 private:
  struct PointerState {
    std::optional<macsim::Point> last;  // root position of the last event
    unsigned held = 0;                  // pressed buttons, bit (button - 1)
    bool placed = false;                // moved there by place(), not by the user
  };
  macsim::events::Event key(const Xi2DeviceEvent& event) const;
  macsim::Point global(double root_x, double root_y) const;
  std::optional<macsim::events::Event> button(const Xi2DeviceEvent& event, PointerState& state);
  std::optional<macsim::events::Event> motion(const Xi2DeviceEvent& event,
                                              PointerState& state) const;

  KeysymLookup keysyms_;
  RootToGlobal to_global_;
  PointerNow pointer_now_;
  std::map<int, PointerState> pointers_;
};

}  // namespace deskapp::gtk
