// The tap callback: for each event, agent input (passed), input of a blocked
// process (dropped) or physical input (dropped and reported). It runs inside
// the system's HID event path, so it allocates nothing and keeps its buffers
// on the stack; the verdict cache spares the path lookup.
#include <atomic>
#include <cstring>

#include "core/native/input_tap.h"
#include "core/native/tap_filter.h"
#include "core/native/tap_thread.h"
#include "macsim/accessibility.h"
#include "macsim/processes.h"

namespace curtain_native {
namespace {

using macsim::events::Event;
using macsim::events::Field;
namespace ev = macsim::events;

// Written by a start that wins the tap, read on the tap thread.
std::atomic<HushPhysicalInputCallback> g_hid_cb{nullptr};
std::atomic<HushAgentPassthroughCallback> g_agent_cb{nullptr};

constexpr std::int64_t kCommandKeyCode = 17;  // the T key: Command+T asks for Touch ID
constexpr std::size_t kMaxTextUnits = 8;
constexpr std::size_t kMaxTextBytes = 31;

void report(std::uint32_t kind, std::int32_t button, std::int32_t key_code, std::uint64_t flags,
            const char* text, double x, double y) {
  if (auto cb = g_hid_cb.load(std::memory_order_acquire)) {
    cb(kind, button, key_code, flags, text, x, y);
  }
}

void report_agent(std::uint32_t type, std::int32_t pid, const char* name) {
  if (auto cb = g_agent_cb.load(std::memory_order_acquire)) cb(type, pid, name);
}

// Appends one code point as UTF-8 when it fits into the 31-byte text.
bool append_utf8(char* out, std::size_t& len, char32_t cp) {
  char buf[4];
  std::size_t n;
  if (cp < 0x80) {
    buf[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (cp >> 6));
    buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (cp >> 12));
    buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (cp >> 18));
    buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  if (len + n > kMaxTextBytes) return false;  // cut whole characters only
  std::memcpy(out + len, buf, n);
  len += n;
  return true;
}

// The typed text of a key event: at most 8 UTF-16 units as UTF-8, at most 31
// bytes; an unpaired surrogate becomes U+FFFD.
void key_text(const Event* event, char (&out)[kMaxTextBytes + 1]) {
  char16_t units[kMaxTextUnits];
  const std::size_t count = ev::unicode_string(event, kMaxTextUnits, units);
  std::size_t len = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (!append_utf8(out, len, cp)) break;
  }
  out[len] = '\0';
}

void report_key(const Event* event) {
  char text[kMaxTextBytes + 1];
  key_text(event, text);
  report(HUSH_INPUT_KEY_DOWN, 0,
         static_cast<std::int32_t>(ev::integer_field(event, Field::kKeyboardKeycode)),
         ev::flags(event), text, 0, 0);
}

bool is_mouse_down(std::uint32_t type) {
  return type == ev::kLeftMouseDown || type == ev::kRightMouseDown || type == ev::kOtherMouseDown;
}

std::int32_t button_of(const Event* event) {
  return static_cast<std::int32_t>(ev::integer_field(event, Field::kMouseButtonNumber));
}

// Every display locked: the event is dropped in every case.
Event* handle_full_lock(std::uint32_t type, Event* event, double dx, double dy) {
  switch (type) {
    case ev::kLeftMouseDown:
    case ev::kRightMouseDown:
    case ev::kOtherMouseDown:
      report(HUSH_INPUT_MOUSE_DOWN, button_of(event), 0, 0, "", dx, dy);
      break;
    case ev::kMouseMoved:
    case ev::kLeftMouseDragged:
    case ev::kRightMouseDragged:
    case ev::kOtherMouseDragged:
      report(HUSH_INPUT_POINTER_MOVED, 0, 0, 0, "", dx, dy);
      break;
    case ev::kKeyDown:
      // Repeats of a held key are dropped silently.
      if (ev::integer_field(event, Field::kKeyboardAutorepeat) == 0) report_key(event);
      break;
    case ev::kScrollWheel:
      report(HUSH_INPUT_SCROLL, 0, 0, 0, "", dx, dy);
      break;
    case ev::kSystemDefined:
      if (is_system_key_press(event)) report(HUSH_INPUT_SYSTEM_KEY, 0, 0, 0, "", 0, 0);
      break;
    default:  // mouse up, key up, modifier changes and the rest
      break;
  }
  return nullptr;
}

// Only some displays locked: input on an unlocked display goes on.
Event* handle_partial_lock(std::uint32_t type, Event* event, bool inside_locked,
                           macsim::Point location) {
  if (!inside_locked) {
    // Command+T stays the Touch ID shortcut while the pointer is elsewhere.
    if (type == ev::kKeyDown &&
        ev::integer_field(event, Field::kKeyboardKeycode) == kCommandKeyCode &&
        (ev::flags(event) & ev::kFlagCommand) != 0) {
      report(HUSH_INPUT_KEY_DOWN, 0, static_cast<std::int32_t>(kCommandKeyCode), ev::flags(event),
             "t", 0, 0);
      return nullptr;
    }
    return event;
  }
  if (is_mouse_down(type)) {
    report(HUSH_INPUT_CLICK_AT, button_of(event), 0, 0, "", location.x, location.y);
    return nullptr;
  }
  if (type == ev::kMouseMoved) return event;  // the pointer keeps moving over locked displays
  if (type == ev::kKeyDown && ev::integer_field(event, Field::kKeyboardAutorepeat) == 0) {
    report_key(event);
  }
  return nullptr;
}

Event* handle_physical(std::uint32_t type, Event* event) {
  const double dx = ev::double_field(event, Field::kMouseDeltaX);
  const double dy = ev::double_field(event, Field::kMouseDeltaY);
  const macsim::Point location = ev::location(event);
  const tap_filter::LockView view = tap_filter::lock_view_at(location.x, location.y);
  if (!view.partial) return handle_full_lock(type, event, dx, dy);
  return handle_partial_lock(type, event, view.inside_locked, location);
}

}  // namespace

namespace detail {

void store_input_callbacks(const InputCallbacks& callbacks) {
  g_hid_cb.store(callbacks.on_physical, std::memory_order_release);
  g_agent_cb.store(callbacks.on_agent, std::memory_order_release);
}

}  // namespace detail
}  // namespace curtain_native

extern "C" macsim::events::Event* hid_tap_callback(macsim::event_tap::Proxy, uint32_t type,
                                                   macsim::events::Event* event, void*) {
  namespace ev = macsim::events;
  using curtain_native::report_agent;
  if (type == ev::kTapDisabledByTimeout || type == ev::kTapDisabledByUserInput) {
    hush_tap_thread_reenable();
    return event;
  }
  const std::int64_t pid = ev::integer_field(event, ev::Field::kSourceUnixProcessId);
  const std::int64_t user_data = ev::integer_field(event, ev::Field::kSourceUserData);
  const auto pid32 = static_cast<std::int32_t>(pid);
  if (user_data == static_cast<std::int64_t>(hush_macos_own_source_tag())) {
    report_agent(type, pid32, "hush-tagged");
    return event;
  }
  if (pid <= 0) return curtain_native::handle_physical(type, event);
  if (pid32 == macsim::processes::own_pid()) {
    report_agent(type, pid32, "curtain-self");
    return event;
  }
  char name[curtain_native::tap_filter::kNameCapacity];
  switch (curtain_native::tap_filter::verdict_for(pid32, name)) {
    case curtain_native::tap_filter::kAgent:
      report_agent(type, pid32, name);
      return event;
    case curtain_native::tap_filter::kBlocked:
      return nullptr;
    default:
      return curtain_native::handle_physical(type, event);
  }
}

extern "C" bool is_system_key_press(const macsim::events::Event* event) {
  const auto info = macsim::events::system_defined_info(event);
  const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.data1) & 0xFFFFFFFFu);
  // Subtype 8 is a special key; key state "down" and not a repeat.
  return info.subtype == 8 && (low & 0xFF01u) == 0x0A00u;
}

extern "C" bool hush_macos_start_hid_tap(HushPhysicalInputCallback on_physical,
                                         HushAgentPassthroughCallback on_agent) {
  if (!macsim::accessibility::is_process_trusted()) return false;
  const curtain_native::detail::InputCallbacks callbacks{on_physical, on_agent};
  return curtain_native::detail::tap_thread_start(hid_tap_callback, 0, &callbacks);
}

extern "C" bool hush_macos_stop_hid_tap(uint32_t timeout_ms) {
  return hush_tap_thread_stop(timeout_ms);
}

extern "C" bool hush_macos_hid_tap_lost(void) {
  return hush_tap_thread_disabled();
}
