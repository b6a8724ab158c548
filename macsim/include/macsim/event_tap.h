// Input events, HID-level event taps and the run loops that serve them.
//
// System face: events with their fields, tap creation, enabling, run-loop
// sources and run loops (run on the calling thread, stop from any thread).
// Control face: a test posts an event from any thread into the HID stream; it
// passes through every enabled tap in chain order, each on its own run-loop
// thread, and the test learns whether it passed or was dropped. Passed events
// reach the desktop log, and only passed pointer moves move the pointer. The
// system can also disable a tap (by time-out or by user input), which tells
// its callback so that it can enable the tap again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macsim/geometry.h"

namespace macsim::events {

// Event types as the input system numbers them.
enum EventType : std::uint32_t {
  kNull = 0,
  kLeftMouseDown = 1,
  kLeftMouseUp = 2,
  kRightMouseDown = 3,
  kRightMouseUp = 4,
  kMouseMoved = 5,
  kLeftMouseDragged = 6,
  kRightMouseDragged = 7,
  kKeyDown = 10,
  kKeyUp = 11,
  kFlagsChanged = 12,
  kSystemDefined = 14,
  kScrollWheel = 22,
  kOtherMouseDown = 25,
  kOtherMouseUp = 26,
  kOtherMouseDragged = 27,
  kTapDisabledByTimeout = 0xFFFFFFFEu,
  kTapDisabledByUserInput = 0xFFFFFFFFu,
};

inline constexpr std::uint64_t kFlagCommand = 0x100000;

// One input event. Tests fill it in; native code reads it only through the
// field functions below.
struct Event {
  std::uint32_t type = kNull;
  std::int64_t source_pid = 0;        // posting process; 0 for hardware input
  std::int64_t source_user_data = 0;  // the poster's own tag
  std::int64_t button = 0;
  std::int64_t key_code = 0;
  std::int64_t autorepeat = 0;
  double delta_x = 0;
  double delta_y = 0;
  std::uint64_t flags = 0;
  Point location;
  std::u16string text;       // typed characters, UTF-16
  std::int16_t subtype = 0;  // system-defined events
  std::int64_t data1 = 0;    // system-defined events
};

enum class Field {
  kMouseButtonNumber,
  kMouseDeltaX,
  kMouseDeltaY,
  kKeyboardAutorepeat,
  kKeyboardKeycode,
  kSourceUnixProcessId,
  kSourceUserData,
};

// System face: field reads; cheap, no lock, no allocation.
std::int64_t integer_field(const Event* event, Field field);
double double_field(const Event* event, Field field);
std::uint64_t flags(const Event* event);
Point location(const Event* event);
// Copies at most max_length UTF-16 units of the typed text; answers the count.
std::size_t unicode_string(const Event* event, std::size_t max_length, char16_t* out);

// The subtype and first data word, as the window system's event object of a
// system-defined event reports them.
struct SystemDefinedInfo {
  std::int16_t subtype = 0;
  std::int64_t data1 = 0;
};
SystemDefinedInfo system_defined_info(const Event* event);

}  // namespace macsim::events

namespace macsim::event_tap {

enum Location : std::uint32_t { kHidEventTap = 0, kSessionEventTap = 1 };
enum Placement : std::uint32_t { kHeadInsertEventTap = 0, kTailAppendEventTap = 1 };
enum Options : std::uint32_t { kOptionDefault = 0, kOptionListenOnly = 1 };

using Proxy = void*;
// Answers the event to pass on, or null to drop it.
using Callback = events::Event* (*)(Proxy proxy, std::uint32_t type, events::Event* event,
                                    void* user_info);

class Tap;
using TapRef = std::shared_ptr<Tap>;
class RunLoopSource;
using SourceRef = std::shared_ptr<RunLoopSource>;
class RunLoop;
using RunLoopRef = std::shared_ptr<RunLoop>;

// System face.

// Whether input passes through a HID event stream that taps can see. A
// desktop without one (the live X11 desktop) delivers input straight to the
// focused window, so no tap can ever run there.
bool hid_stream_available();

// Creates a tap, still disabled until enable(); null when creation is
// scripted to fail, for an active tap while the process lacks the
// Accessibility trust, or for a HID tap where there is no HID stream. The tap exists until its last
// reference goes.
TapRef create(std::uint32_t location, std::uint32_t placement, std::uint32_t options,
              std::uint64_t mask, Callback callback, void* user_info);
// Enabling may be scripted to fail (no effect) or to come late (blocks).
void enable(Tap* tap, bool enabled);
bool is_enabled(const Tap* tap);
// An invalid tap receives nothing more.
void invalidate(Tap* tap);

SourceRef create_run_loop_source(const TapRef& tap);

// The calling thread's run loop (made on first use).
RunLoopRef current_run_loop();
void add_source(const RunLoopRef& run_loop, const SourceRef& source);
void remove_source(const RunLoopRef& run_loop, const SourceRef& source);
// Runs the calling thread's run loop until stopped; returns at once when it
// has no source, or when a stop came while it was not running.
void run_current();
// Stops a run loop from any thread.
void stop(const RunLoopRef& run_loop);

namespace control {

void set_hid_stream_available(bool available);

// The physical input of a live desktop (the X11 one) that feeds the HID
// stream. It captures while an active HID tap is enabled: start_capture
// when the first such tap is enabled by its owner (false: the input cannot
// be captured, and the tap stays disabled), stop_capture when the last one
// is disabled or invalidated. Both run on the thread that enables or
// disables the tap, outside every lock of this module, one at a time.
class LiveInput {
 public:
  virtual ~LiveInput() = default;
  virtual bool start_capture() = 0;
  virtual void stop_capture() = 0;
};
// Installs the live input (null: none); a capture running on the one it
// replaces is stopped first.
void set_live_input(std::shared_ptr<LiveInput> input);
// The live input can no longer capture (its devices are back on the
// desktop): the taps it fed are disabled, without a notice, as the system
// does when it takes a tap away. Any thread, also the live input's own
// while its stop_capture may be waiting for it.
void live_input_lost();
void set_creation_fails(bool fails);

enum class EnableBehavior {
  kNormal,
  kFails,  // enabling has no effect
  kLate,   // the next enable blocks until release_late_enable()
};
void set_enable_behavior(EnableBehavior behavior);
// Waits (real time) until an enable is blocked by kLate; false on time-out.
bool wait_for_late_enable(std::uint64_t timeout_ms);
// Lets a blocked enable go on (it then takes effect).
void release_late_enable();

struct TapInfo {
  std::uint32_t location = 0;
  std::uint32_t placement = 0;
  std::uint32_t options = 0;
  std::uint64_t mask = 0;
  bool enabled = false;
  bool valid = false;
  bool in_run_loop = false;
  std::uint64_t enable_calls = 0;
};
// Taps that exist now, in creation order.
std::vector<TapInfo> taps();
std::uint64_t taps_created();

struct PostOutcome {
  bool passed = false;
  events::Event event;  // as it left the last tap
};
// Posts an event into the HID stream from any thread and waits for the taps.
// A tap that does not answer within the tap time-out is disabled by time-out
// (its callback is told) and the event goes on.
PostOutcome post(const events::Event& event);

// Events that reached the desktop, in order.
std::vector<events::Event> desktop_log();
void clear_desktop_log();

// Disables every enabled tap as the system does (type kTapDisabledByTimeout
// or kTapDisabledByUserInput) and waits until each callback was told; false
// when a callback did not run within the tap time-out.
bool disable_taps(std::uint32_t reason);

void set_tap_timeout_ms(std::uint64_t timeout_ms);

}  // namespace control
}  // namespace macsim::event_tap
