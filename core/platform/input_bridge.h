// The input event bridge between the native input tap and the engine: the
// captured events, the input channel they travel through, the agent
// pass-through counter, the pushes of the agent whitelist and the locked
// display rectangles, and starting and stopping the tap.
//
// Lock start, in this order (engine mutex held):
//   sync_locked_display_rects(partial, targets);
//   auto [tx, rx] = make_hid_channel();
//   set_hid_channel(tx);
//   reset_agent_passthrough_counter();
//   if (!start_input_tap()) clear_hid_channel();
// Lock end: stop_input_tap(); clear_hid_channel(); the receiver then sees
// the channel close once the engine drops its own copy of the sender.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/models/snapshot.h"
#include "core/platform/channel.h"

namespace curtain_core::platform {

// One physical event that the tap captured (and swallowed).
struct RawPhysicalHidEvent {
  // Pointer moved or dragged: pointer deltas.
  struct MouseMove {
    double dx = 0;
    double dy = 0;
    friend bool operator==(const MouseMove&, const MouseMove&) = default;
  };
  // Mouse button pressed while every display is locked: button (0 left,
  // 1 right, 2 and up others) and pointer deltas.
  struct MouseDown {
    std::int32_t button = 0;
    double dx = 0;
    double dy = 0;
    friend bool operator==(const MouseDown&, const MouseDown&) = default;
  };
  // Mouse button pressed inside a locked display of a partial lock: button
  // and the global location (points).
  struct ClickAt {
    std::int32_t button = 0;
    double x = 0;
    double y = 0;
    friend bool operator==(const ClickAt&, const ClickAt&) = default;
  };
  struct Scroll {
    double dx = 0;
    double dy = 0;
    friend bool operator==(const Scroll&, const Scroll&) = default;
  };
  // Key pressed: DOM `code` name ("KeyA", "Enter"), typed text, and the
  // event's modifier flags (Command 0x100000, Control 0x40000).
  struct Key {
    std::string code;
    std::string text;
    std::uint64_t flags = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  // A system key (media, volume, brightness) or anything else.
  struct Other {
    friend bool operator==(const Other&, const Other&) = default;
  };

  using Variant = std::variant<MouseMove, MouseDown, ClickAt, Scroll, Key, Other>;

  RawPhysicalHidEvent() : value(Other{}) {}
  template <class V>
  requires std::is_constructible_v<Variant, V&&> RawPhysicalHidEvent(V&& v)
      : value(std::forward<V>(v)) {}

  template <class V>
  bool is() const {
    return std::holds_alternative<V>(value);
  }
  template <class V>
  const V* get_if() const {
    return std::get_if<V>(&value);
  }

  Variant value;

  friend bool operator==(const RawPhysicalHidEvent&, const RawPhysicalHidEvent&) = default;
};

using HidSender = Sender<RawPhysicalHidEvent>;
using HidReceiver = Receiver<RawPhysicalHidEvent>;

// A fresh unbounded input channel (one per lock).
inline std::pair<HidSender, HidReceiver> make_hid_channel() {
  return unbounded_channel<RawPhysicalHidEvent>();
}

// Installs (or with none removes) the sender that the tap callback feeds.
// The previous sender is dropped; once this returns, the tap sends nothing
// more through it.
void set_hid_channel(std::optional<HidSender> sender);
inline void clear_hid_channel() {
  set_hid_channel(std::nullopt);
}

// Count of agent events that the tap let through since the last reset.
extern std::atomic<std::uint64_t> AGENT_PASSTHROUGH_COUNTER;
inline void reset_agent_passthrough_counter() {
  AGENT_PASSTHROUGH_COUNTER.store(0, std::memory_order_relaxed);
}
inline std::uint64_t agent_passthrough_count() {
  return AGENT_PASSTHROUGH_COUNTER.load(std::memory_order_relaxed);
}

// Pushes the strict flag and the agent process names (joined with ","). A
// name containing a zero character would cut the list short: then nothing is
// pushed, the tap keeps its previous list and flag, and the answer is false.
bool sync_agent_whitelist(bool strict, const std::vector<std::string>& names);

// Tells the tap which screen areas are locked: partial is true when not
// every display is covered; one rectangle per display, in list order (the
// tap keeps the first 16).
void sync_locked_display_rects(bool partial, const std::vector<models::PhysicalDisplay>& displays);

// Starts the input tap with the bridge's callbacks; true when it runs. Waits
// at most 500 ms. False without the Accessibility trust, or when a tap
// already starts or runs (that tap keeps its callbacks).
bool start_input_tap();

// Whether this system can run the input tap at all. Where it cannot (a
// desktop that hands input straight to the focused window), a lock goes on
// without it: the shields take the focus and forward keys and clicks.
bool input_tap_supported();

// True while the running tap has been taken away and sees no input: a lock
// then goes on with focused shields.
bool input_tap_lost();

inline constexpr std::chrono::milliseconds kInputTapStopTimeout{2000};

// Stops the input tap; true when no tap runs afterwards (at once, or within
// the time-out).
bool stop_input_tap(std::chrono::milliseconds timeout = kInputTapStopTimeout);

// The event that a physical-input report of the tap stands for (kinds 1 to
// 6; any other kind is Other). text may be null; invalid UTF-8 in it becomes
// U+FFFD.
RawPhysicalHidEvent make_raw_physical_hid_event(std::uint32_t kind, std::int32_t button,
                                                std::int32_t key_code, std::uint64_t flags,
                                                const char* text, double x, double y);

namespace macos {

// The physical-input callback of the tap (runs on the tap thread): builds
// the event and sends it through the installed channel; dropped when none is
// installed or its receiver is gone.
void on_macos_physical_hid(std::uint32_t kind, std::int32_t button, std::int32_t key_code,
                           std::uint64_t flags, const char* text, double x, double y);

// The agent pass-through callback of the tap: counts one event.
void on_macos_agent_passthrough(std::uint32_t event_type, std::int32_t pid, const char* name);

// The DOM `code` name of a macOS virtual key code ("KeyCode" and the number
// for codes without a name).
std::string macos_key_code_to_dom(std::int32_t code);

}  // namespace macos
}  // namespace curtain_core::platform
